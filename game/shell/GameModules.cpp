#include "shell/GameModules.h"

#include "effects/BoatParticles.h"
#include "engine/EngineContext.h"
#include "feedback/FeedbackDisplay.h"
#include "hud/HUDOverlay.h"
#include "hud/HudModule.h"
#include "platform/GameWindow.h"
#include "race/CSplineSceneNodeFactory.h"
#include "race/RaceModule.h"
#include "settings/SettingsKeys.h"
#include "shell/HostLink.h"
#include "sound/Sound.h"

namespace kelvane {

GameServices::GameServices() = default;
GameServices::~GameServices() = default;

void createGameServices(GameServices& s, HostLink* link)
{
    s.link = link;
    registerSplineSceneNodeFactory(engine().sceneManager(), engine().device());

    s.hud = std::make_unique<HUDOverlay>();
    setFeedbackDisplay(s.hud.get());
    const GraphicsQuality& quality = graphicsQuality();
    BoatParticleLook particles;
    particles.wakes = quality.wakes;
    particles.colourScale = quality.water == 0 ? 1.f : 0.5f;
    s.race = std::make_unique<RaceModule>(s.hud.get(), boatParticleEffects(particles));
    s.hudModule = std::make_unique<HudModule>(*s.hud);

    HostEvents& host = hostEvents();
    RaceModule* race = s.race.get();
    host.colourModeChanged = [race](int mode) { race->showColourMode(mode); };
    host.masterVolume = [](float v) { setMasterVolume(v); };
    host.soundVolume = [](const std::string& name, float v) { setSoundVolume(name, v); };
    if (GameWindow* w = s.window) host.windowOrder = [w](bool top) { top ? w->bringToFront() : w->sendToBack(); };

    // The order of the course build (after the scene file) and of each frame:
    // the race (boats, path, camera rig; the engine sound), the course's
    // materials, the HUD (fed after the scene is drawn), the water after the load.
    s.modules.clear();
    s.modules.add(*s.race);
    s.modules.add(s.courseMaterials);
    s.modules.add(*s.hudModule);
    s.modules.add(s.simpleWater);
}

void destroyGameServices(GameServices& s)
{
    s.modules.endOfRun();
    s.modules.clear();
    hostEvents() = HostEvents{};
    setFeedbackDisplay(nullptr);
    s.hudModule.reset();
    s.race.reset();
    s.hud.reset();
    s.link = nullptr;
}

} // namespace kelvane
