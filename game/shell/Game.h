#pragma once
// Initialisation and the frame loop; the round's transitions are the pure
// step of core/Round.h, whose effects the loop carries out here.

#include "game/core/Round.h"
#include "game/engine/CourseCaches.h"
#include "game/shell/CourseLoader.h"
#include "game/shell/FramePacer.h"
#include "game/shell/GameModules.h"
#include "game/shell/WindowMovePause.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace kelvane {

class CheckedMeshLoader;
class EngineContext;
class EventHandler;
class GameWindow;
class HostLink;
class LogoScreen;
class MessageBoard;
class MessageScreen;
class SceneBudget;
class StillFrames;

// What start-up made that the game runs with; everything outlives the game.
struct GameContext {
    EngineContext& engine;          // the real device's
    std::atomic<bool>& quit;        // Escape and the signals set it at once; the host's quit through the round
    RoundCommandQueue& commands;    // the keys' course choices and the host's commands, for the round's step
    MessageBoard& messages;         // the full-screen message and the status lines, shown by everyone
    SettingsFile& cfg;              // game.cfg as start-up read it, the host's launch words applied
    SettingsFile::Reader readCourse;  // how the course files are read (none: every course reads as empty)
    HostLink* link = nullptr;       // none: a game without a host
    // The placed window (none when the engine made its own): the host's
    // stacking commands go to it, a drag of it stops the engine timer, and
    // its events are read each frame.
    GameWindow* window = nullptr;
    // Keys pressed during a course load act at the start of the next frame.
    EventHandler* events = nullptr;
};

class Game {
public:
    explicit Game(const GameContext& context);
    ~Game();

    // Once, after the device exists. Leaves a message when the game cannot run.
    void initialise();
    // Until the quit flag or the device ends.
    void run();

    // One pass of the loop: input, the round step, the modules' steps and
    // the drawing. Returns false when the loop should end.
    bool frame();

    CourseLoader& courses() { return courses_; }
    // The course modules, in build and frame order (filled by initialise).
    CourseModules& modules() { return services_.modules; }
    GameServices& services() { return services_; }
    const Round& round() const { return round_; }
    Round& round() { return round_; }
    FramePacer& pacer() { return *pacer_; }
    // The pacer's clock and sleep (by default the steady clock and a real sleep).
    void setPacing(FramePacer::Clock clock, FramePacer::Sleep sleep);
    bool feedingValues() const { return feeding_; }
    bool logoShown() const { return logo_ != nullptr; }
    // The render scale and the frame budget (made by initialise).
    const SceneBudget* budget() const { return budget_.get(); }
    // The full-screen message and the status lines, with their fonts.
    const MessageScreen& messageScreen() const { return *messages_; }
    // What the status lines say for a moment after a course failed to load.
    const std::string& courseNotice() const { return notice_; }

private:
    void readInput();
    void carryOut(const RoundEffects& effects);
    void loadCourse(int index);
    void courseFrame();
    void drawFadeOverlay();
    void loadBoatMesh();

    GameContext context_;
    GraphicsQuality quality_;  // read from the settings once, by initialise
    Round round_;
    CheckedMeshLoader* meshCheck_ = nullptr;  // the scene manager's
    CourseLoader courses_;
    CourseCaches courseCaches_;  // the current course's meshes and textures
    GameServices services_;
    WindowMovePause movePause_;
    std::unique_ptr<FramePacer> pacer_;
    std::unique_ptr<MessageScreen> messages_;
    std::unique_ptr<LogoScreen> logo_;
    std::unique_ptr<SceneBudget> budget_;
    std::unique_ptr<StillFrames> stills_;  // only when a benchmark asks
    std::uint32_t racingMs_ = 0;
    bool sceneDrawn_ = false;  // this frame drew the course: its time counts for the budget
    std::uint64_t workStartUs_ = 0;  // when the frame's work began, after its pacing
    bool feeding_ = false;
    bool finishSceneBeforeHud_ = false;  // software GL, see SoftwareGl.h
    FrameTime time_;                     // of the frame under way
    int loadedCourse_ = -1;              // the catalogue entry of the last load
    std::string notice_;
    std::chrono::steady_clock::time_point noticeEnds_;
};

} // namespace kelvane
