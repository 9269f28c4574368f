#include "shell/Game.h"

#include "race/BoatSound.h"
#include "race/CSplineSceneNodeFactory.h"
#include "shell/CourseStandIns.h"
#include "engine/EngineContext.h"
#include "shell/EventHandler.h"
#include "feedback/FeedbackDisplay.h"
#include "hud/HUDOverlay.h"
#include "shell/HostLinkSeam.h"
#include "core/Log.h"
#include "shell/LogoScreen.h"
#include "shell/MessageScreen.h"
#include "core/Messages.h"
#include "race/RaceSetup.h"
#include "core/Random.h"
#include "core/Round.h"
#include "engine/SceneHelpers.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "race/SplineAnimator.h"
#include "sound/Sound.h"
#include "shell/StartupTiming.h"

#include <ctime>

namespace kelvane {
namespace {

const char* const kPreloadedSounds[] = {"wake.ogg",    "motor.ogg",    "nitro_tick.wav", "nitro_boost.wav",
                                        "ramp_up.wav", "splash01.wav", "nitro.ogg"};

bool driverHasShaders(irr::video::IVideoDriver* driver)
{
    using namespace irr::video;
    if (driver->getDriverType() == EDT_OPENGL)
        return driver->queryFeature(EVDF_ARB_FRAGMENT_PROGRAM_1) && driver->queryFeature(EVDF_ARB_VERTEX_PROGRAM_1) &&
               driver->queryFeature(EVDF_ARB_GLSL);
    return driver->queryFeature(EVDF_PIXEL_SHADER_2_0) && driver->queryFeature(EVDF_VERTEX_SHADER_1_1) &&
           driver->queryFeature(EVDF_HLSL);
}

void call(const std::function<void()>& f)
{
    if (f) f();
}

// The race's parts of a course load and of the round states.
void connectRace(CourseBuildSteps& steps, GameplaySeam& gameplay)
{
    steps.setUpRace = [] { setupRace(); };
    steps.attachPath = [](irr::u32 startMs) {
        attachRoundPathAnimator(engine().sceneManager(), startMs,
                                keys::roundDuration.readRaw(SettingsFile::instance(keys::kGameCfg)));
    };
    steps.placeFollowers = placeFollowers;
    steps.createWater = [] { createSimpleWater(engine().sceneManager()); };
    hostEvents().colourModeChanged = showColourMode;
    hostEvents().masterVolume = [](float v) { setMasterVolume(v); };
    hostEvents().soundVolume = [](const std::string& name, float v) { setSoundVolume(name, v); };
    gameplay.roundStarted = startBoatSound;
    gameplay.courseAbandoned = stopBoatSound;
    gameplay.animate = [](float) {
        if (BoatSound* sound = boatSound()) sound->update();
    };
    round().onEndRound = [] {
        endRaceScene();
        fadeOutAllSounds(1.f);
    };
}

} // namespace

Game::Game() = default;
Game::~Game() = default;

void Game::setSleep(FramePacer::Sleep sleep)
{
    const std::uint32_t fps = keys::fpsLimit.readRaw(SettingsFile::instance(keys::kGameCfg));
    pacer_ = std::make_unique<FramePacer>(engine().timer(), frameIntervalMs(fps), std::move(sleep));
}

void Game::initialise()
{
    randomSeed(static_cast<std::uint32_t>(std::time(nullptr)));
    if (soundSetting()) openAudio();
    SettingsFile& cfg = SettingsFile::instance(keys::kGameCfg);
    graphicsQuality() = readGraphicsQuality(cfg);

    courses_.buildCatalogue();
    courses_.addResourceArchives();
    round().courseCount = static_cast<int>(courses_.catalogue().size());
    loadMessageFont();
    if (!loadStatusFont()) {
        showMessage("Error(202): Could not load assets.");
        return;
    }

    irr::IrrlichtDevice* device = engine().device();
    irr::video::IVideoDriver* driver = engine().driver();
    if (device->run()) {
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        drawMessageLine("Loading ...", 0);
        driver->endScene();
        clearMessage();
    }
    stopEngineTimer();

    driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, true);
    shaderSupport() = driverHasShaders(driver);
    logPrint("Shader support: %s.\n", shaderSupport() ? "on" : "off");

    registerSplineSceneNodeFactory(engine().sceneManager(), device);
    connectRace(courses_.steps(), gameplay_);

    engine().sceneManager()->getMesh("models/ramp.3ds");
    for (const char* texture : {"materials/rampflat.png", "materials/blueboat.png", "materials/greenboat.png"})
        driver->getTexture(texture);
    for (const char* sound : kPreloadedSounds) preloadSound(sound);

    createHud();
    gameplay_.drawHud = updateHud;
    courses_.steps().resetHud = resetHudForNewCourse;

    ClipPlaneTable::instance().reset();
    if (courses_.catalogue().empty()) showMessage("Error: could not load track.");
}

void Game::run()
{
    irr::IrrlichtDevice* device = engine().device();
    startEngineTimer();
    engine().timer()->setSpeed(1.0f);
    if (!pacer_) setSleep([device](std::uint32_t ms) { device->sleep(ms, false); });
    logPrint("FPS Limit: %d\n",
             static_cast<int>(keys::fpsLimit.read(SettingsFile::instance(keys::kGameCfg))));
    while (device->run() && frame()) {
    }
    if (link_) link_->goodbye();
    call(gameplay_.endOfRun);
    destroyHud();
    closeAudio();
}

bool Game::frame()
{
    if (events_) events_->replayDeferredKeys();
    delta_ = pacer_->beginFrame();
    if (link_ && feeding_) link_->tick(delta_);
    if (quitRequested()) return false;

    irr::video::IVideoDriver* driver = engine().driver();
    driver->beginScene(false, true, irr::video::SColor(0));
    if (drawMessageScreen()) {
        if (!timerStoppedForMessage_) {
            stopEngineTimer();
            timerStoppedForMessage_ = true;
        }
    } else {
        if (timerStoppedForMessage_) {
            startEngineTimer();
            timerStoppedForMessage_ = false;
        }
        if (stepRoundState()) courseFrame();
    }
    if (link_ && link_->playingBack()) addStatusLine("Demo mode.");
    if (allRampsActivated()) addStatusLine("All ramps activated.");
    drawStatusLines();
    driver->endScene();
    noteFirstFrameDrawn();
    return !quitRequested();
}

bool Game::stepRoundState()
{
    Round& r = round();
    switch (r.state) {
    case RoundState::Start:
        r.nextCourseIndex = -1;
        r.effectsMuted = true;
        r.fadeStep = 0.f;
        r.fadeValue = 255.f;
        r.state = RoundState::LoadCourse;
        return false;
    case RoundState::Logo:
        if (!logo_) logo_ = std::make_unique<LogoScreen>();
        logo_->draw();
        return false;
    case RoundState::Racing:
    case RoundState::Results:
    case RoundState::WaitForStart:
        return true;
    case RoundState::NewCourse:
        logPrint("Start new level.\n");
        feeding_ = false;
        stopSound("wake.ogg", 3.f);
        stopSound("motor.ogg", 0.f);
        call(gameplay_.courseAbandoned);
        r.effectsMuted = true;
        r.fadeTarget = 255.f;
        r.fadeStep = kFadeStep;
        r.state = RoundState::LoadCourse;
        return true;
    case RoundState::LoadCourse:
        if (r.fadeStep != 0.f) return true;
        loadNextCourse();
        return false;
    case RoundState::RoundStart:
        startEngineTimer();
        feeding_ = true;
        r.effectsMuted = false;
        playSound("wake.ogg", -1, 0.f);
        call(gameplay_.roundStarted);
        r.fadeTarget = 255.f;
        r.fadeStep = -kFadeStep;
        r.roundScore = 0;
        r.state = RoundState::Racing;
        return true;
    }
    return false;
}

void Game::loadNextCourse()
{
    Round& r = round();
    stopEngineTimer();
    engine().sceneManager()->clear();
    call(gameplay_.resetWater);
    const int count = static_cast<int>(courses_.catalogue().size());
    const int index = r.nextCourseIndex >= 0 ? r.nextCourseIndex : randomNumber();
    logPrint("Load level #%d.\n", count > 0 ? index % count : index);
    courses_.loadCourse(index);
    courses_.setSmallLoadingPicture(false);
    if (!firstCourseLoaded_) {
        firstCourseLoaded_ = true;
        r.state = RoundState::Logo;
        feeding_ = true;
        if (link_) link_->gameReady();
    } else if (r.startRequested) {
        r.startRequested = false;
        r.state = RoundState::RoundStart;
    } else {
        r.state = RoundState::WaitForStart;
    }
}

void Game::courseFrame()
{
    Round& r = round();
    if (logo_ && r.state != RoundState::Logo) logo_.reset();
    if (quitRequested()) return;
    if (gameplay_.animate) gameplay_.animate(delta_);
    engine().sceneManager()->drawAll();
    if (r.state != RoundState::Results && r.fadeValue < 255.f) call(gameplay_.drawHud);
    r.runFade(pacer_->lastDeltaMs());
    drawFadeOverlay();
    if (r.state == RoundState::Results) {
        if (r.fadeStep == 0.f) {
            courses_.setSmallLoadingPicture(true);
            r.state = RoundState::LoadCourse;
        } else {
            call(gameplay_.drawResults);
        }
    } else if (r.state == RoundState::WaitForStart) {
        if (r.startRequested) {
            r.startRequested = false;
            r.state = RoundState::RoundStart;
        } else {
            call(gameplay_.drawResults);
        }
    }
}

void Game::drawFadeOverlay()
{
    const float fade = round().fadeValue;
    if (fade <= 0.f) return;
    const int alpha = fade >= 255.f ? 255 : static_cast<int>(fade);
    irr::video::IVideoDriver* driver = engine().driver();
    const irr::core::dimension2du size = driver->getScreenSize();
    driver->draw2DRectangle(irr::video::SColor(static_cast<irr::u32>(alpha), 0, 0, 0),
                            irr::core::recti(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height)));
}

} // namespace kelvane
