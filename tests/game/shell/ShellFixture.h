/*
 * Gives each test a temporary working folder, a log inside it and an Irrlicht device on the null
 * driver, so that shell code can run without a window. SetUp enters the folder before it names the
 * log or creates the device, because later relative paths such as log.txt resolve there. TearDown
 * detaches and drops the device, then leaves the folder and deletes it. The free helpers at the
 * end supply a small font and scene for tests that need such files.
 */
#pragma once
// A null device in a fresh temporary game folder, with a timer the test sets.

#include "game/engine/EngineContext.h"
#include "game/core/Log.h"
#include "game/shell/MessageScreen.h"
#include "game/core/Messages.h"
#include "game/core/Round.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::testing {

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so this must be a writable array and not a string
        // literal.
        char pattern[] = "/tmp/kelvane-shell-XXXXXX";
        dir_ = mkdtemp(pattern);
        char cwd[4096];
        oldDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        resetLogForTests("log.txt");
        device_ = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(800, 600));
        ASSERT_NE(device_, nullptr);
        engine_.set(device_);
        timer()->setTime(0);
    }

    void TearDown() override
    {
        // The context lets go of the device before drop() can destroy it.
        engine_.set(nullptr);
        if (device_) device_->drop();
        resetLogForTests("log.txt");
        chdir(oldDir_.c_str());
        std::string cmd = "rm -rf '" + dir_ + "'";
        std::system(cmd.c_str());
    }

    irr::ITimer* timer() { return device_->getTimer(); }
    EngineTimer& engineTimer() { return engine_.engineTimer(); }

    static void writeFile(const std::string& path, const std::string& text)
    {
        // For "a/b/c.txt" this creates "a/b" first, since an ofstream creates no folders. A plain
        // file name skips the step.
        std::size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            std::string cmd = "mkdir -p '" + path.substr(0, slash) + "'";
            std::system(cmd.c_str());
        }
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened gives an empty string, so a test can search a log that was
        // never written.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir_;
    std::string oldDir_;
    EngineContext engine_;  // the device's, as start-up makes it
    irr::IrrlichtDevice* device_ = nullptr;
};

} // namespace kelvane::testing

namespace kelvane::testing {

// A one-glyph-per-character bitmap font the engine's GUI loader accepts.
inline void writeTinyFont(irr::IrrlichtDevice* device, const std::string& name)
{
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(64, 64));
    image->fill(irr::video::SColor(255, 255, 255, 255));
    const std::string png = name + ".png";
    driver->writeImageToFile(image, png.c_str());
    image->drop();
    std::string xml = "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n<Texture index=\"0\" filename=\"" + png +
                      "\" hasAlpha=\"true\" />\n";
    for (int c = 32; c < 127; ++c) {
        // Unescaped, these three would break the XML attribute that holds the character.
        if (c == '"' || c == '&' || c == '<') continue;
        // Cells are 8 pixels wide and high. 'A' (65) gets x = 8 and y = 33 / 8 * 8 = 32, so its
        // rectangle is 8, 32, 14, 39. From character 96 the rows wrap to the top and share cells,
        // which makes no difference in an all-white image.
        const int x = (c % 8) * 8, y = ((c - 32) / 8 % 8) * 8;
        xml += "<c c=\"" + std::string(1, static_cast<char>(c)) + "\" r=\"" + std::to_string(x) + ", " +
               std::to_string(y) + ", " + std::to_string(x + 6) + ", " + std::to_string(y + 7) + "\" />\n";
    }
    xml += "</font>\n";
    std::ofstream(name) << xml;
}

// One empty node named "terrain", enough for code that looks that node up by name.
inline const char* kTinyScene =
    "<?xml version=\"1.0\"?>\n<irr_scene>\n<node type=\"empty\">\n<attributes>\n"
    "<string name=\"Name\" value=\"terrain\" />\n</attributes>\n</node>\n</irr_scene>\n";

} // namespace kelvane::testing
