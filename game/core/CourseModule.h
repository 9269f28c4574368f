#pragma once
// The calls a course-level subsystem answers (the race, the HUD, the water,
// and whatever joins them), and the one ordered list the shell runs them
// from. A module overrides what it takes part in; the list's order is the
// order of the course build and of the frame.

#include "game/core/Round.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kelvane {

class SettingsFile;

// The engine timer read once per frame: its time and the seconds since the
// previous frame.
struct FrameTime {
    std::uint32_t nowMs = 0;
    float seconds = 0.f;
};

// 2D drawing after the scene: under the black fade overlay (the HUD) or over it
// (the results).
enum class DrawLayer { UnderFade, OverFade };

// What the loader thread hands each module's build.
struct CourseBuild {
    SettingsFile& course;   // the course's settings file
    std::uint32_t startMs;  // engine timer at the load (it stands still while loading)
};

class CourseModule {
public:
    virtual ~CourseModule() = default;
    virtual const char* name() const = 0;

    // Main thread: the old course's scene is about to be cleared.
    virtual void beforeLoad() {}
    // Loader thread, which owns the scene, the file system and the settings.
    virtual void build(const CourseBuild& /*build*/) {}
    // Main thread, the loader joined.
    virtual void afterLoad() {}

    virtual void roundStarted() {}
    // In the frame whose step ended the round, at that frame's time.
    virtual void roundEnded(const RoundResult& /*result*/, const FrameTime& /*time*/) {}
    // A race given up for a new course.
    virtual void courseAbandoned() {}

    // Each course frame, before the scene is drawn: the module's own step
    // with the frame's time.
    virtual void simulate(const FrameTime& /*time*/) {}
    // Each course frame, once the scene's pixels are done and the newest
    // feedback values are in: what those values drive (the bars, and the
    // boats from the bars), so a value moves them in the frame it came in.
    virtual void simulateFeedback(const FrameTime& /*time*/, const Round& /*round*/) {}
    // Reads the module's state and changes none.
    virtual void draw(DrawLayer /*layer*/, const Round& /*round*/) {}

    // After the main loop: release what lives across courses.
    virtual void endOfRun() {}
};

class CourseModules {
public:
    // Appends: the order of adding is the order of building and of the frame.
    void add(CourseModule& module) { list_.push_back(&module); }
    void clear() { list_.clear(); }
    const std::vector<CourseModule*>& list() const { return list_; }

    // Each module's build in order, asking `stop` before each; false when it stopped.
    bool build(const CourseBuild& build, const std::function<bool()>& stop) const;

    void beforeLoad() const;
    void afterLoad() const;
    void roundStarted() const;
    void roundEnded(const RoundResult& result, const FrameTime& time) const;
    void courseAbandoned() const;
    void simulate(const FrameTime& time) const;
    void simulateFeedback(const FrameTime& time, const Round& round) const;
    void draw(DrawLayer layer, const Round& round) const;
    void endOfRun() const;

private:
    std::vector<CourseModule*> list_;
};

} // namespace kelvane
