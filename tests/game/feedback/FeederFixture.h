#pragma once
// Shared set-up of the feeder tests: clean settings, round state, messages
// and log; a display and host event sink that remember what they were told.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/feedback/FeedbackDisplay.h"
#include "game/feedback/NumberFeeder.h"
#include "game/core/Log.h"
#include "game/core/Messages.h"
#include "game/core/Round.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace kelvane::test {

struct FakeDisplay : FeedbackDisplay {
    std::map<FeedbackBar, std::vector<float>> values, thresholds;
    std::vector<unsigned> nitroTicks;
    unsigned points = 0;
    float nitroLimit = 0.f;
    void setBarThreshold(FeedbackBar bar, float t) override { thresholds[bar].push_back(t); }
    void setBarValue(FeedbackBar bar, float v) override { values[bar].push_back(v); }
    void addNitroTicks(unsigned n) override { nitroTicks.push_back(n); }
    void setPointCounter(unsigned p) override { points = p; }
    void setNitroTimeLimit(float s) override { nitroLimit = s; }
    // Returns the latest value, or -99 if the bar was never set, which tells "not told" from a
    // real 0. Looking up an unknown bar adds an empty entry, so this cannot be const.
    float value(FeedbackBar b) { return values[b].empty() ? -99.f : values[b].back(); }
    float threshold(FeedbackBar b) { return thresholds[b].empty() ? -99.f : thresholds[b].back(); }
};

// The test is the feeder's host event listener and keeps the round that
// the feeder's commands go to.
class FeederTest : public ::testing::Test, public HostEventListener {
protected:
    void SetUp() override
    {
        logPath = ::testing::TempDir() + "feeder_log_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                  std::to_string(getpid()) + ".txt";
        std::remove(logPath.c_str());  // a log left by an earlier run is not this one's
        resetLogForTests(logPath.c_str());
    }

    // The feeder hands its numbers to the display, its round commands to the
    // queue and its other news to this test.
    void attach(NumberFeeder& feeder) { feeder.setOutputs({&display, &commands, this}); }
    // Where the feeders the test makes put their messages.
    MessageBoard board;
    // The round as the host's commands so far have left it.
    Round& round()
    {
        applyCommands(round_, commands.take());
        return round_;
    }

    void colourModeChanged(int mode) override { colourModes.push_back(mode); }
    void resultsTitle(const std::string& t) override { titles.push_back(t); }
    void windowOrder(bool top) override { windowOrders.push_back(top); }
    void masterVolume(float v) override { volumes.push_back({"master", v}); }
    void soundVolume(const std::string& s, float v) override { volumes.push_back({s, v}); }
    void linkChanged(bool up) override { linkChanges.push_back(up); }

    // The game's settings as the feeder sees them: empty, as without a game.cfg.
    SettingsFile& cfg() { return cfg_; }
    std::string log() const
    {
        std::ifstream in(logPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A folder of this process's own: ctest runs the cases side by side.
    static const std::string& folder()
    {
        static const std::string path = [] {
            const std::string p = ::testing::TempDir() + "feeder_" + std::to_string(getpid()) + "/";
            mkdir(p.c_str(), 0700);
            return p;
        }();
        return path;
    }
    std::string writeFile(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::string path = folder() + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    FakeDisplay display;
    RoundCommandQueue commands;
    Round round_;
    std::vector<int> colourModes;
    std::vector<bool> linkChanges;
    std::vector<std::string> titles;
    std::vector<bool> windowOrders;
    // Master and per-sound changes share one list in the order they came; the master ones carry
    // the name "master".
    std::vector<std::pair<std::string, float>> volumes;
    std::string logPath;

private:
    SettingsFile cfg_;
};

} // namespace kelvane::test
