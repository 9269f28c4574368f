/*
 * Checks that CourseModules passes each call to its modules in the order they were added, and that
 * a build can be stopped between two of them. Recorder stands in for real modules: several share
 * one log, so the order of calls across modules can be compared as a list of strings.
 */
#include "game/core/CourseModule.h"

#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelvane;

namespace {

struct Recorder : CourseModule {
    // Keeps the name pointer and a reference to the log, so both must outlive the recorder; the
    // tests pass string literals and a vector declared earlier.
    Recorder(const char* n, std::vector<std::string>& log) : n_(n), log_(log) {}
    const char* name() const override { return n_; }
    void build(const CourseBuild& b) override { log_.push_back(std::string(n_) + " build " + std::to_string(b.startMs)); }
    void simulate(const FrameTime& t) override { log_.push_back(std::string(n_) + " update " + std::to_string(t.nowMs)); }
    void draw(DrawLayer layer, const Round&) override
    {
        log_.push_back(std::string(n_) + (layer == DrawLayer::UnderFade ? " under" : " over"));
    }
    void roundEnded(const RoundResult&, const FrameTime&) override { log_.push_back(std::string(n_) + " ended"); }
    const char* n_;
    std::vector<std::string>& log_;
};

TEST(CourseModules, BuildInOrderAskingToStopBeforeEachModule)
{
    std::vector<std::string> log;
    Recorder race("race", log), materials("materials", log), hud("hud", log);
    CourseModules modules;
    modules.add(race);
    modules.add(materials);
    modules.add(hud);
    SettingsFile course;

    int checks = 0;
    // The callback returns true to stop. Three modules give three checks, plus the last one.
    EXPECT_TRUE(modules.build({course, 7}, [&] { ++checks; return false; }));
    EXPECT_EQ(log, (std::vector<std::string>{"race build 7", "materials build 7", "hud build 7"}));
    EXPECT_EQ(checks, 4);  // before each, and once after the last

    // A quit during the second build: the third never runs.
    log.clear();
    int calls = 0;
    // Calls 1 and 2 return false, so two modules build; call 3 returns true before hud, and build
    // reports false.
    EXPECT_FALSE(modules.build({course, 9}, [&] { return ++calls > 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"race build 9", "materials build 9"}));
}

TEST(CourseModules, FrameCallsFollowTheSameOrder)
{
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log);
    CourseModules modules;
    modules.add(a);
    modules.add(b);
    Round r;
    modules.simulate({120, 0.025f});
    // One draw call covers one layer for all modules, so both draw under the fade before either
    // draws over it.
    modules.draw(DrawLayer::UnderFade, r);
    modules.draw(DrawLayer::OverFade, r);
    modules.roundEnded({}, {});
    EXPECT_EQ(log, (std::vector<std::string>{"a update 120", "b update 120", "a under", "b under", "a over",
                                             "b over", "a ended", "b ended"}));
}

} // namespace
