#pragma once
// Initialisation, the frame loop and the round state machine.

#include "shell/CourseLoader.h"
#include "shell/FramePacer.h"
#include "shell/GameplaySeam.h"

#include <memory>

namespace kelvane {

class EventHandler;
class HostLinkSeam;
class LogoScreen;

class Game {
public:
    Game();
    ~Game();

    // Once, after the device exists. Leaves a message when the game cannot run.
    void initialise();
    // Until the quit flag or the device ends.
    void run();

    // One pass of the loop: pacing, link, state machine, drawing.
    // Returns false when the loop should end.
    bool frame();
    // The round state machine's step; true when a course frame follows.
    bool stepRoundState();

    void setHostLink(HostLinkSeam* link) { link_ = link; }
    // Keys pressed during a course load act at the start of the next frame.
    void setEventHandler(EventHandler* events) { events_ = events; }
    CourseLoader& courses() { return courses_; }
    GameplaySeam& gameplay() { return gameplay_; }
    FramePacer& pacer() { return *pacer_; }
    void setSleep(FramePacer::Sleep sleep);
    bool feedingValues() const { return feeding_; }
    bool logoShown() const { return logo_ != nullptr; }

private:
    void courseFrame();
    void loadNextCourse();
    void drawFadeOverlay();

    CourseLoader courses_;
    GameplaySeam gameplay_;
    HostLinkSeam* link_ = nullptr;
    EventHandler* events_ = nullptr;
    std::unique_ptr<FramePacer> pacer_;
    std::unique_ptr<LogoScreen> logo_;
    bool feeding_ = false;
    bool firstCourseLoaded_ = false;
    bool timerStoppedForMessage_ = false;
    float delta_ = 0.f;
};

} // namespace kelvane
