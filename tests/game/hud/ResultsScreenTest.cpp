// The results screen on the null device from the game folder's fonts, blips
// and sound: what it draws when pictures or fonts are missing, and the
// newest round's sound while the round's end has muted the race's effects.
// Sound runs on SDL's dummy audio driver.

#include "game/core/Log.h"
#include "game/core/Round.h"
#include "game/engine/EngineContext.h"
#include "game/engine/FileSystemReader.h"
#include "game/hud/ResultsScreen.h"
#include "game/sound/Sound.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace irr;

namespace {

struct Drawn {
    std::string texture;  // empty for a line
    core::position2di at;
};

// Keeps the draw calls in order and forgets colours, source rectangles and line ends. Nothing
// clears the list, so a test that counts needs a canvas of its own.
class RecordingCanvas : public kelvane::Canvas2D {
public:
    void drawImage(video::ITexture* texture, const core::recti&, const core::position2di& at,
                   video::SColor) override
    {
        // The texture is used without a null check, so the screen has to skip a missing picture
        // before it calls this.
        drawn.push_back({texture->getName().getPath().c_str(), at});
    }
    void drawLine(const core::position2di& from, const core::position2di&, video::SColor) override
    {
        drawn.push_back({"", from});
    }
    int pictures(const std::string& part) const
    {
        int n = 0;
        // Lines are left out through their empty name. The part may stand anywhere in the path, so
        // a relative name also matches an absolute path.
        for (const Drawn& d : drawn) n += !d.texture.empty() && d.texture.find(part) != std::string::npos;
        return n;
    }
    int lines() const
    {
        int n = 0;
        for (const Drawn& d : drawn) n += d.texture.empty();
        return n;
    }
    std::vector<Drawn> drawn;
};

class ResultsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        oldDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(chdir(KELVANE_TEST_GAME_DIR), 0);
        ASSERT_EQ(access("hud/graphblip00.png", R_OK), 0) << "build the game's data files first";
        logFile_ = ::testing::TempDir() + "results_log_" + std::to_string(getpid()) + ".txt";
        kelvane::resetLogForTests(logFile_.c_str());
        device_ = createDevice(video::EDT_NULL, core::dimension2du(800, 600));
        ASSERT_NE(device_, nullptr);
        engine_.set(device_);
        sounds_.setSetting(true);
    }

    void TearDown() override
    {
        sounds_.close();
        engine_.set(nullptr);
        if (device_) device_->drop();
        kelvane::resetLogForTests(logFile_.c_str());
        std::remove(logFile_.c_str());
        if (chdir(oldDir_.c_str()) != 0) return;
    }

    // The round's end as the frame loop carries it out: results up, effects muted.
    void endRoundWith(kelvane::ResultsScreen& screen, unsigned rounds, std::uint32_t score)
    {
        sounds_.setEffectsMuted(true);
        kelvane::RoundResult result;
        result.roundsPlayed = static_cast<std::uint8_t>(rounds);
        result.score = score;
        screen.showResult(result);
    }

    kelvane::EngineContext engine_;
    IrrlichtDevice* device_ = nullptr;
    kelvane::SoundCache sounds_;
    std::string oldDir_, logFile_;
};

TEST_F(ResultsScreenTest, TheNewestRoundsSoundPlaysWhenTheResultsAppear)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_TRUE(sounds_.open(kelvane::fileSystemReader(device_->getFileSystem())));
    kelvane::ResultsScreen screen(&sounds_, kelvane::HUDResources::fromEngine(engine_));
    endRoundWith(screen, 1, 12);
    RecordingCanvas canvas;
    screen.draw(canvas, 0.02f);
    EXPECT_EQ(screen.graph().points[0].mode, kelvane::results::GraphPoint::Full);
    EXPECT_TRUE(sounds_.isPlaying("results.wav"));

    // Once for the round: the blip's long animation comes round again and
    // again while the results wait for the next start, the sound does not.
    sounds_.stop("results.wav", 0.f);
    for (int i = 0; i < 300; ++i) screen.draw(canvas, 0.02f);
    EXPECT_EQ(sounds_.useCount("results.wav"), 1u);

    endRoundWith(screen, 2, 20);
    screen.draw(canvas, 0.02f);
    for (int i = 0; i < 300 && !sounds_.isPlaying("results.wav"); ++i) screen.draw(canvas, 0.02f);
    EXPECT_EQ(sounds_.useCount("results.wav"), 2u) << "the next round's results";

    sounds_.setSetting(false);
    sounds_.stop("results.wav", 0.f);
    endRoundWith(screen, 3, 20);
    for (int i = 0; i < 300; ++i) screen.draw(canvas, 0.02f);
    EXPECT_FALSE(sounds_.isPlaying("results.wav")) << "the sound setting off keeps it silent";
}

// A sound that cannot play is tried once per round's results, not at every
// frame of its blip: without an audio device the log has only the one line
// that says so; without the file, one try per round.
TEST_F(ResultsScreenTest, ASoundThatCannotPlayIsTriedOncePerRound)
{
    char pattern[] = "/tmp/kelvane-results-XXXXXX";
    const std::string empty = mkdtemp(pattern);
    struct Case {
        const char* what;
        const char* driver;
        std::string folder;
        bool opens;
        int tries;  // "Playing sound: results.wav" lines over two rounds
    };
    const Case cases[] = {
        {"no audio device", "nosuchdriver", KELVANE_TEST_GAME_DIR, false, 0},
        {"no sound file", "dummy", empty, true, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chdir(c.folder.c_str()), 0);
        kelvane::resetLogForTests(logFile_.c_str());
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        EXPECT_EQ(sounds_.open(kelvane::fileSystemReader(device_->getFileSystem())), c.opens) << c.what;
        kelvane::ResultsScreen screen(&sounds_, kelvane::HUDResources::fromEngine(engine_));
        RecordingCanvas canvas;
        for (unsigned round = 1; round <= 2; ++round) {
            endRoundWith(screen, round, 10 * round);
            for (int i = 0; i < 300; ++i) screen.draw(canvas, 0.02f);
        }
        std::ifstream in(logFile_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.find("=========") == std::string::npos) lines.push_back(line);
        int tries = 0;
        for (const std::string& line : lines) tries += line == "Playing sound: results.wav";
        EXPECT_EQ(tries, c.tries) << c.what;
        if (!c.opens) {
            EXPECT_EQ(lines.size(), 1u) << c.what << ": only the line that says why";
        }
        sounds_.close();
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(chdir(KELVANE_TEST_GAME_DIR), 0);
    std::system(("rm -rf '" + empty + "'").c_str());
}

// When the host takes over from a demo the round count starts again at 1:
// the graph shows only the session's rounds, and its first results sound.
TEST_F(ResultsScreenTest, ForgottenRoundsLeaveTheGraphAndTheSoundToTheNewSession)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_TRUE(sounds_.open(kelvane::fileSystemReader(device_->getFileSystem())));
    kelvane::ResultsScreen screen(&sounds_, kelvane::HUDResources::fromEngine(engine_));
    RecordingCanvas canvas;
    for (unsigned round = 1; round <= 3; ++round) {
        endRoundWith(screen, round, 10 * round);
        screen.draw(canvas, 0.02f);
    }
    ASSERT_EQ(screen.graph().pointsInUse(), 3);
    const std::uint32_t played = sounds_.useCount("results.wav");
    sounds_.stop("results.wav", 0.f);

    screen.forgetRounds();
    endRoundWith(screen, 1, 7);
    canvas.drawn.clear();
    screen.draw(canvas, 0.02f);
    EXPECT_EQ(screen.graph().pointsInUse(), 1);
    EXPECT_EQ(screen.graph().points[0].value, 7u);
    EXPECT_EQ(screen.graph().points[1].value, 0u);
    EXPECT_EQ(screen.graph().maximum, 7u);
    EXPECT_EQ(canvas.pictures("hud/graphblip"), 1);
    EXPECT_EQ(sounds_.useCount("results.wav"), played + 1);
}

TEST_F(ResultsScreenTest, MissingFontsAndBlipsLeaveOutOnlyWhatTheyDraw)
{
    struct Case {
        const char* name;
        std::set<std::string> missing;
        bool text, axisLabels;
        int blips;  // blips drawn for two points at frame 0 (picture 00)
    };
    const Case cases[] = {
        {"everything there", {}, true, true, 2},
        {"no results font", {"trebuchet24.xml"}, false, true, 2},
        {"no axis font", {"trebuchet16.xml"}, true, false, 2},
        {"no fonts at all", {"trebuchet24.xml", "trebuchet16.xml"}, false, false, 2},
        {"blip 00 missing", {"hud/graphblip00.png"}, true, true, 0},
        {"blip 01 missing", {"hud/graphblip01.png"}, true, true, 2},
        {"every blip missing",
         {"hud/graphblip00.png", "hud/graphblip01.png", "hud/graphblip02.png", "hud/graphblip03.png",
          "hud/graphblip04.png", "hud/graphblip05.png", "hud/graphblip06.png", "hud/graphblip07.png"},
         true, true, 0},
    };
    for (const Case& c : cases) {
        kelvane::HUDResources resources = kelvane::HUDResources::fromEngine(engine_);
        auto texture = resources.texture;
        auto font = resources.font;
        resources.texture = [&](const io::path& name) -> video::ITexture* {
            return c.missing.count(name.c_str()) ? nullptr : texture(name);
        };
        resources.font = [&](const io::path& name) -> gui::IGUIFont* {
            return c.missing.count(name.c_str()) ? nullptr : font(name);
        };
        kelvane::ResultsScreen screen(&sounds_, resources);
        EXPECT_EQ(screen.hasFont(), c.text) << c.name;
        endRoundWith(screen, 2, 30);
        RecordingCanvas canvas;
        screen.draw(canvas, 0.001f);

        EXPECT_EQ(canvas.pictures("hud/graphblip"), c.blips) << c.name;
        // Axes (3 x 2) and the five strands between the two points.
        EXPECT_EQ(canvas.lines(), 11) << c.name;
        int glyphs = 0, axisGlyphs = 0;
        for (const Drawn& d : canvas.drawn) {
            if (d.texture.find("trebuchet24") != std::string::npos) ++glyphs;
            if (d.texture.find("trebuchet16") != std::string::npos) ++axisGlyphs;
        }
        EXPECT_EQ(glyphs > 0, c.text) << c.name;
        EXPECT_EQ(axisGlyphs > 0, c.axisLabels) << c.name;
    }
}

} // namespace
