/*
 * Prepares the engine, sounds and course services, then runs the frame loop until quit or the
 * device ends. Each frame reads input, hands the queued commands to advanceRound, and carries out
 * the effects it returns; loading a course or drawing one is such an effect, and each feeds a
 * further round step of its own. The round decides what happens, while this code only performs it.
 * Initialise must come before run, and the services it makes are reached through raw pointers by
 * the link, the keys and the course loader, so run detaches those as it shuts down.
 */
#include "game/shell/Game.h"

#include "game/core/Log.h"
#include "game/core/Messages.h"
#include "game/core/Random.h"
#include "game/engine/CheckedMeshLoader.h"
#include "game/engine/EngineContext.h"
#include "game/engine/FileSystemReader.h"
#include "game/engine/SceneHelpers.h"
#include "platform/GameWindow.h"
#include "game/race/Boat.h"
#include "game/race/RaceModule.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "game/hud/HUDOverlay.h"
#include "game/hud/HudModule.h"
#include "game/hud/PointCounter.h"
#include "game/hud/ResultsScreen.h"
#include "game/record/RecordModule.h"
#include "game/shell/EventHandler.h"
#include "game/shell/FatalError.h"
#include "game/shell/HostLink.h"
#include "game/shell/LogoScreen.h"
#include "game/shell/MessageScreen.h"
#include "game/shell/OperatorModule.h"
#include "game/effects/Water.h"
#include "game/shell/SceneBudget.h"
#include "game/shell/StillFrames.h"
#include "game/shell/SoftwareGl.h"
#include "game/shell/StartupTiming.h"

#include <ctime>

namespace kelvane {
namespace {

const char* const kPreloadedSounds[] = {"wake.ogg",    "motor.ogg",    "nitro_tick.wav", "nitro_boost.wav",
                                        "ramp_up.wav", "splash01.wav", "nitro.ogg"};

// True only when the driver reports fragment and vertex programs as well as the shading language:
// GLSL for OpenGL, HLSL for any other driver.
bool driverHasShaders(irr::video::IVideoDriver* driver)
{
    using namespace irr::video;
    if (driver->getDriverType() == EDT_OPENGL)
        return driver->queryFeature(EVDF_ARB_FRAGMENT_PROGRAM_1) && driver->queryFeature(EVDF_ARB_VERTEX_PROGRAM_1) &&
               driver->queryFeature(EVDF_ARB_GLSL);
    return driver->queryFeature(EVDF_PIXEL_SHADER_2_0) && driver->queryFeature(EVDF_VERTEX_SHADER_1_1) &&
           driver->queryFeature(EVDF_HLSL);
}

} // namespace

Game::Game(const GameContext& context)
    : context_(context),
      courses_(context.engine, context.quit, context.readCourse),
      movePause_(context.engine.engineTimer()),
      messages_(std::make_unique<MessageScreen>(context.engine.device(), context.messages))
{
    services_.window = context.window;
    courses_.setWindow(context.window);
}

Game::~Game() = default;

void Game::setPacing(FramePacer::Clock clock, FramePacer::Sleep sleep)
{
    EngineContext& engine = context_.engine;
    const std::uint32_t fps = keys::fpsLimit.readRaw(context_.cfg);
    // The raw setting is enough because frameIntervalUs bounds it: a limit of 60 gives 16667
    // microseconds. Calling this again replaces the pacer, and with it the beat and the previous
    // frame's time.
    pacer_ = std::make_unique<FramePacer>(engine.timer(), frameIntervalUs(fps), std::move(clock), std::move(sleep));
}

void Game::initialise()
{
    EngineContext& engine = context_.engine;
    randomSeed(static_cast<std::uint32_t>(std::time(nullptr)));
    const SettingsFile& cfg = context_.cfg;
    services_.sound.setSetting(keys::sound.read(cfg));
    if (services_.sound.setting()) services_.sound.open(fileSystemReader(engine.device()->getFileSystem()));
    quality_ = readGraphicsQuality(cfg);

    // The catalogue has to exist before its size is copied into the round below.
    courses_.buildCatalogue();
    courses_.addResourceArchives();
    meshCheck_ = installMeshCheck(engine.sceneManager(), engine.device()->getFileSystem());
    courses_.setMeshCheck(meshCheck_);
    round_.courseCount = static_cast<int>(courses_.catalogue().size());
    messages_->loadMessageFont();
    // Leaving here means no services, budget or modules were made, so code that runs afterwards
    // must allow for null ones.
    if (!messages_->loadStatusFont()) {
        context_.messages.showFatalMessage("Error(202): Could not load assets.");
        return;
    }

    irr::IrrlichtDevice* device = engine.device();
    irr::video::IVideoDriver* driver = engine.driver();
    // One frame is shown now because the loading below blocks, and nothing else is drawn until it
    // is done.
    if (device->run()) {
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        messages_->drawMessageLine("Loading ...", 0);
        driver->endScene();
    }
    // Engine time stands still from here until run starts it, so loading does not count as game
    // time.
    engine.engineTimer().stop();

    driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, true);
    const bool shaders = driverHasShaders(driver);
    // With software rendering, courseFrame completes the scene's GL work before it takes the
    // newest host values, so they are not already old when the bars use them.
    finishSceneBeforeHud_ = rendersInSoftware(driver);
    logPrint("Shader support: %s.\n", shaders ? "on" : "off");

    // The returned mesh is ignored: the call is made to put it in the engine's mesh cache, ahead
    // of its first use.
    engine.sceneManager()->getMesh("models/ramp.3ds");
    loadBoatMesh();
    for (const char* texture : {"materials/rampflat.png", "materials/blueboat.png", "materials/greenboat.png"})
        driver->getTexture(texture);
    for (const char* sound : kPreloadedSounds) services_.sound.preload(sound);

    // Everything below hands out pointers into these services, so they must be created first.
    createGameServices(services_, {cfg, engine, engine.timer()->getTime(), shaders, quality_,
                                   context_.link ? context_.link->feeder() : nullptr, &round_,
                                   &context_.messages});
    if (context_.link) context_.link->setOutputs({services_.hud.get(), &context_.commands, &services_.hostEvents});
    // The callback holds a bare pointer to the race module; run clears it before the services are
    // destroyed.
    if (context_.events) context_.events->setRampToggle([race = services_.race.get()] { race->toggleAllRamps(); });
    if (context_.events && services_.record)
        context_.events->setMark([r = services_.record.get()] { r->mark(); });
    // The interval is converted to milliseconds, so a limit of 60 frames gives 16.667, the same
    // unit frame passes to frameDone.
    budget_ = std::make_unique<SceneBudget>(
        keys::renderScale.read(cfg), keys::frameBudget.read(cfg),
        static_cast<float>(frameIntervalUs(keys::fpsLimit.readRaw(cfg))) / 1000.f, quality_,
        services_.sceneTarget, BudgetParts{services_.wakeLayer, services_.shaderWater},
        [this](const std::string& step) {
            logPrint("%s", budgetStepLine(step).c_str());
            noteBudgetStep();
            if (services_.record) services_.record->frameBudget(step);
        });
    stills_ = StillFrames::fromEnvironment(engine.engineTimer());
    // The switch turns full detail on or off for water and ground together; either may be missing.
    if (stills_)
        stills_->setDetailSwitch([water = services_.shaderWater, ground = services_.groundLod.get()](bool full) {
            if (water) water->setFullDetail(full);
            if (ground) ground->setFullDetail(full);
        });
    courses_.setModules(&services_.modules);
    courses_.setLoadingOverlay(services_.results.get());

    services_.clipPlanes.reset();
    if (courses_.catalogue().empty()) context_.messages.showFatalMessage("Error: could not load track.");
}

// Every course needs the boats: a damaged boat model ends the game at once,
// with what is wrong with it (a missing one leaves the boats unseen).
void Game::loadBoatMesh()
{
    EngineContext& engine = context_.engine;
    engine.sceneManager()->getMesh(kBoatMesh);
    if (!meshCheck_) return;
    // The loop never reaches a second entry, since fatalError ends the process at the first.
    for (const RefusedMesh& m : meshCheck_->takeRefused(engine.sceneManager()->getMeshCache()))
        fatalError("The boat model " + m.file + " is damaged:\n" + m.problem +
                   ".\n\nThere is no race without boats: install the game again.");
}

// Starts engine time, loops over frame, then takes the game apart in an order that matters:
// whatever points into the services is detached or released before they are destroyed.
void Game::run()
{
    EngineContext& engine = context_.engine;
    irr::IrrlichtDevice* device = engine.device();
    engine.engineTimer().start();
    engine.timer()->setSpeed(1.0f);
    // A clock and sleep set beforehand through setPacing are kept; the real ones are only the
    // default.
    if (!pacer_) setPacing(steadyMicroseconds, sleepMicroseconds);
    logPrint("FPS Limit: %d\n", static_cast<int>(keys::fpsLimit.read(context_.cfg)));
    while (device->run() && frame()) {
    }
    // The goodbye goes out while the outputs are still valid; after it they are cleared, so the
    // link keeps no pointer to the HUD or host events.
    if (context_.link) {
        context_.link->goodbye();
        context_.link->setOutputs({});
    }
    if (context_.events) {
        context_.events->setRampToggle(nullptr);
        context_.events->setMark(nullptr);
    }
    // The budget was given the services' scene target, wake layer and water, so it goes before
    // them.
    budget_.reset();
    destroyGameServices(services_);
    courseCaches_.release();
    courses_.setModules(nullptr);
    courses_.setLoadingOverlay(nullptr);
    services_.sound.close();
}

// The frame's order: input, the round step, and in a course frame the
// modules' steps and the drawing (courseFrame); the status lines last.
bool Game::frame()
{
    EngineContext& engine = context_.engine;
    readInput();
    // Checked before beginScene, so quitting on input leaves no scene open.
    if (context_.quit) return false;

    irr::video::IVideoDriver* driver = engine.driver();
    driver->beginScene(false, true, irr::video::SColor(0));
    // A full-screen message is all that is drawn, and it freezes the round.
    const bool message = messages_->drawMessageScreen();
    // take empties the command queue, so each command reaches the round once.
    carryOut(advanceRound(round_, {RoundPhase::Step, message, context_.commands.take()}));
    if (context_.link && context_.link->playingBack()) context_.messages.addStatusLine("Demo mode.");
    if (services_.race && services_.race->allRampsActivated()) context_.messages.addStatusLine("All ramps activated.");
    if (!notice_.empty() && std::chrono::steady_clock::now() < noticeEnds_) context_.messages.addStatusLine(notice_);
    // Lines for this frame must be added before this call, which is why the demo, ramp and course
    // notices come first.
    messages_->drawStatusLines();
    if (services_.operatorPage) services_.operatorPage->frameDrawn();
    driver->endScene();
    noteFirstFrameDrawn();
    // Logo and message frames are left out of the budget. The time runs from workStartUs_, taken
    // after the pacer's sleep, so waiting for the cap does not look like load.
    if (sceneDrawn_ && budget_)
        budget_->frameDone(static_cast<float>(steadyMicroseconds() - workStartUs_) / 1000.f);
    return !context_.quit;
}

// The window's events and the keys, the frame's time, then the link: its
// news, and while values are fed the host's messages so far (the round's
// commands among them wait in the queue for the step).
void Game::readInput()
{
    if (context_.events) context_.events->replayDeferredKeys();
    if (context_.window) context_.window->serviceEvents();
    // Updated ahead of the pacer, so a timer stopped by a window drag is already still when the
    // frame's delta is read.
    movePause_.update(context_.window && context_.window->beingMoved());
    time_.seconds = pacer_->beginFrame();
    workStartUs_ = steadyMicroseconds();
    sceneDrawn_ = false;
    time_.nowMs = context_.engine.timer()->getTime();
    if (!context_.link) return;
    // The link is serviced on every frame, even on the logo or a message; only tick depends on
    // feeding.
    context_.link->service();
    if (feeding_) context_.link->tick(time_.seconds, round_.racing());
}

// In the order the round's step lists them: a pass can stop one thing and
// start the next.
void Game::carryOut(const RoundEffects& e)
{
    services_.sound.setEffectsMuted(round_.effectsMuted);
    if (e.quit) context_.quit = true;
    if (e.announceNewCourse) logPrint("Start new level.\n");
    // Stop comes before start, here and for feeding, so a pass that asks for both ends with the
    // timer running and values fed.
    if (e.stopTimer) {
        context_.engine.engineTimer().stop();
        movePause_.roundStoppedTimer();
    }
    if (e.startTimer) context_.engine.engineTimer().start();
    if (e.stopFeeding) feeding_ = false;
    if (e.startFeeding) feeding_ = true;
    if (e.stopWake) {
        services_.sound.stop("wake.ogg", 3.f);
        services_.sound.stop("motor.ogg", 0.f);
    }
    if (e.playWake) services_.sound.play("wake.ogg", -1, 0.f);
    if (e.courseAbandoned) services_.modules.courseAbandoned();
    if (e.roundStarted) services_.modules.roundStarted();
    if (e.roundEnded) {
        // The modules receive the result first; the sounds then fade over a second rather than
        // being cut.
        services_.modules.roundEnded(e.result, time_);
        services_.sound.fadeOutAll(1.f);
    }
    if (e.sessionCleared && services_.results) services_.results->forgetRounds();
    if (e.smallLoadingPicture) courses_.setSmallLoadingPicture(true);
    if (e.loadCourse) {
        // Blocks until a course has loaded or none is left. loadedCourse_ then tells the round
        // which entry was really used, as a retry may have picked another than courseIndex.
        loadCourse(e.courseIndex);
        // A digit pressed during the load counts now.
        carryOut(advanceRound(round_, {RoundPhase::CourseLoaded, false, context_.commands.take(), loadedCourse_}));
    }
    if (e.gameReady && context_.link) context_.link->gameReady();
    if (e.showLogo) {
        // Made on first need and redrawn on each pass that asks; courseFrame frees it once the
        // round has left the logo state.
        if (!logo_) logo_ = std::make_unique<LogoScreen>(context_.engine.driver(), *messages_);
        logo_->draw();
    }
    if (e.courseFrame) courseFrame();
}

void Game::loadCourse(int courseIndex)
{
    EngineContext& engine = context_.engine;
    // A course that fails is said for a moment and another one is tried,
    // until one loads or none is left.
    for (int index = courseIndex;; index = -1) {
        // The modules are told while their scene nodes still exist, because clear removes the
        // whole scene.
        services_.modules.beforeLoad();
        engine.sceneManager()->clear();
        courseCaches_.startLoad(engine.sceneManager()->getMeshCache(), engine.driver());
        // The first try uses the round's choice; each retry has index -1 and picks by a random
        // number instead. A negative entry means that there is nothing left to try.
        const int entry = courses_.pickEntry(index >= 0 ? index : randomNumber());
        if (entry < 0) {
            context_.messages.showFatalMessage("Error: could not load track.");
            break;
        }
        logPrint("Load level #%d.\n", entry);
        // Stored before the outcome is known; a retry overwrites it.
        loadedCourse_ = entry;
        const bool loaded = courses_.loadCourse(entry);
        markStaticMeshes(engine.sceneManager()->getRootSceneNode());
        courseCaches_.endLoad(engine.sceneManager()->getRootSceneNode(), engine.sceneManager()->getMeshCache(),
                              engine.driver());
        // A quit during loading also ends the loop, without blaming the course in a notice.
        if (loaded || context_.quit) break;
        std::string name = courses_.catalogue()[static_cast<std::size_t>(entry)];
        // Cuts the four characters of the extension, so "harbour.cfg" is shown as "harbour".
        // Catalogue names must be at least that long.
        name.resize(name.size() - 4);  // ".cfg"
        notice_ = "Course " + name + " could not be loaded.";
        // A further failure replaces the text and starts the five seconds again.
        noticeEnds_ = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    }
    courses_.setSmallLoadingPicture(false);
}

// Draws one frame of the course in a fixed order: module steps, scene, newest host values,
// feedback, HUD, fade, results. Moving the feedback step earlier would show older values, and
// moving the fade would change what it darkens.
void Game::courseFrame()
{
    EngineContext& engine = context_.engine;
    Round& r = round_;
    if (logo_ && r.state != RoundState::Logo) logo_.reset();
    if (context_.quit) return;
    // Each module's step with the frame's time (the engine sound, the water's
    // normal map).
    services_.modules.simulate(time_);
    if (stills_ && budget_ && r.state == RoundState::Racing) {
        // Counts the pacer's engine-timer deltas in the racing state only, so a stopped timer does
        // not bring the next still closer.
        racingMs_ += pacer_->lastDeltaMs();
        if (stills_->due(racingMs_))
            stills_->capture(engine.driver(), *budget_, [&engine] { engine.sceneManager()->drawAll(); });
    }
    if (budget_) budget_->beginScene(engine.driver());
    // The scene: the engine animates it as it draws it (the boats along the
    // path at the speeds of the last feedback step, their weather and effects).
    engine.sceneManager()->drawAll();
    // Closed before the HUD is drawn, so the bars and the fade stay outside the budget's scene
    // pass.
    if (budget_) budget_->endScene(engine.driver());
    sceneDrawn_ = true;
    // The values the bars show and pass on to the boats are taken as late as
    // they can be: after the scene's pixels, right before the bars' step.
    if (finishSceneBeforeHud_) finishGlWork();
    if (context_.link && feeding_) context_.link->takeNewestValues();
    // The bars, and the boats' speeds from them, in the same frame; the
    // round's score takes the host's points while the bars show.
    services_.modules.simulateFeedback(time_, r);
    if (HudModule::shown(r)) hud::creditPoints(services_.hud->pointCounter(), r.creditedPoints, r.roundScore);
    // The HUD under the fade, the results over it.
    services_.modules.draw(DrawLayer::UnderFade, r);
    // Fades run on the engine timer's delta and therefore hold still while it is stopped.
    r.runFade(pacer_->lastDeltaMs());
    drawFadeOverlay();
    // This second step of the frame carries no commands; those that arrived meanwhile stay queued
    // for the next one. The results are drawn before carryOut, whose effects may change what the
    // frame is showing.
    const RoundEffects after = advanceRound(r, {RoundPhase::AfterCourseFrame, false});
    if (after.drawResults) services_.modules.draw(DrawLayer::OverFade, r);
    carryOut(after);
}

void Game::drawFadeOverlay()
{
    EngineContext& engine = context_.engine;
    const float fade = round_.fadeValue;
    if (fade <= 0.f) return;
    // Capped before the cast, because the colour keeps 8 bits of alpha: 300 becomes 255 instead of
    // wrapping to 44, and 127.5 becomes 127.
    const int alpha = fade >= 255.f ? 255 : static_cast<int>(fade);
    irr::video::IVideoDriver* driver = engine.driver();
    const irr::core::dimension2du size = driver->getScreenSize();
    driver->draw2DRectangle(irr::video::SColor(static_cast<irr::u32>(alpha), 0, 0, 0),
                            irr::core::recti(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height)));
}

} // namespace kelvane
