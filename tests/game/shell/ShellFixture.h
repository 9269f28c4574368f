#pragma once
// A null device in a fresh temporary game folder, with a timer the test sets.

#include "EngineContext.h"
#include "Log.h"
#include "Messages.h"
#include "Round.h"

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
        char pattern[] = "/tmp/kelvane-shell-XXXXXX";
        dir_ = mkdtemp(pattern);
        char cwd[4096];
        oldDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        resetLogForTests("log.txt");
        round().resetForTests();
        clearMessage();
        clearStatusLines();
        device_ = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(800, 600));
        ASSERT_NE(device_, nullptr);
        engine().set(device_);
        timer()->setTime(0);
    }

    void TearDown() override
    {
        engine().set(nullptr);
        if (device_) device_->drop();
        resetLogForTests("log.txt");
        chdir(oldDir_.c_str());
        std::string cmd = "rm -rf '" + dir_ + "'";
        std::system(cmd.c_str());
    }

    irr::ITimer* timer() { return device_->getTimer(); }

    static void writeFile(const std::string& path, const std::string& text)
    {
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
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir_;
    std::string oldDir_;
    irr::IrrlichtDevice* device_ = nullptr;
};

} // namespace kelvane::testing
