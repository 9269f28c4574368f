#pragma once
// A null device working in a fresh temporary folder, with a timer the test
// sets, the log in that folder and helpers to write path files.

#include "game/core/Log.h"
#include "game/engine/EngineTimer.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kelvane::testing {

class RaceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kelvane-race-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        char cwd[4096];
        oldDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        resetLogForTests("log.txt");
        device_ = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(640, 480));
        ASSERT_NE(device_, nullptr);
        smgr_ = device_->getSceneManager();
        timer_.attach(device_->getTimer());
        setTime(0);
    }

    void TearDown() override
    {
        if (device_) device_->drop();
        resetLogForTests("log.txt");
        if (chdir(oldDir_.c_str()) != 0) return;
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    void setTime(irr::u32 ms) { device_->getTimer()->setTime(ms); }
    // The timer's time, which the race's parts are handed where they start.
    irr::u32 timerTime() const { return device_->getTimer()->getTime(); }

    // One frame of the engine at `ms`: the scene animates and draws.
    void frame(irr::u32 ms)
    {
        // The time has to be set first, since drawAll animates the nodes with the timer's value.
        setTime(ms);
        device_->getVideoDriver()->beginScene(true, true);
        smgr_->drawAll();
        device_->getVideoDriver()->endScene();
    }

    static void writeFile(const std::string& path, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // when the caller loads it.
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        // A file that can't be opened adds nothing here, so the caller gets an empty string.
        s << in.rdbuf();
        return s.str();
    }

    // A closed ASE shape through the given (x, y) knots.
    static std::string aseShape(const std::vector<std::pair<float, float>>& knots)
    {
        std::ostringstream s;
        s << "*3DSMAX_ASCIIEXPORT\t200\n*SHAPEOBJECT {\n\t*NODE_NAME \"Path01\"\n\t*SHAPE_LINECOUNT 1\n"
          << "\t*SHAPE_LINE 0 {\n\t\t*SHAPE_CLOSED\n\t\t*SHAPE_VERTEXCOUNT " << knots.size() << "\n";
        for (std::size_t i = 0; i < knots.size(); ++i)
            s << "\t\t*SHAPE_VERTEX_KNOT " << i << "\t" << knots[i].first << "\t" << knots[i].second << "\t0.0000\n";
        s << "\t}\n}\n";
        return s.str();
    }

    static std::string circleAse(float radius, int count)
    {
        std::vector<std::pair<float, float>> knots;
        for (int i = 0; i < count; ++i) {
            // The first knot is (radius, 0) and the last stops one step short of it, since the
            // shape is marked closed: 32 knots lie 11.25 degrees apart and end at 348.75.
            const double a = 2 * M_PI * i / count;
            knots.emplace_back(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)));
        }
        return aseShape(knots);
    }

    // A scene file with every base attribute the engine reads for a node.
    static std::string sceneNode(const char* type, const std::string& name, const std::string& extra,
                                 const char* position = "0, 0, 0")
    {
        return std::string("  <node type=\"") + type + "\">\n    <attributes>\n" +
               "      <string name=\"Name\" value=\"" + name + "\" />\n" +
               "      <int name=\"Id\" value=\"-1\" />\n" +
               "      <vector3d name=\"Position\" value=\"" + position + "\" />\n" +
               "      <vector3d name=\"Rotation\" value=\"0, 0, 0\" />\n" +
               "      <vector3d name=\"Scale\" value=\"1, 1, 1\" />\n" +
               "      <bool name=\"Visible\" value=\"true\" />\n" + extra + "    </attributes>\n  </node>\n";
    }

    std::string dir_;
    std::string oldDir_;
    irr::IrrlichtDevice* device_ = nullptr;
    irr::scene::ISceneManager* smgr_ = nullptr;
    // The device's timer as the game holds it while the water draws the
    // scene again; handed to the animators that stand still then.
    kelvane::EngineTimer timer_;
};

} // namespace kelvane::testing
