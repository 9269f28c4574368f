#include "game/shell/GameModules.h"

#include "game/effects/BoatParticles.h"
#include "game/effects/ShaderMaterials.h"
#include "game/effects/SimpleWater.h"
#include "game/effects/WakeLayer.h"
#include "game/effects/Water.h"
#include "game/engine/EngineContext.h"
#include "game/core/Round.h"
#include "game/feedback/FeedbackDisplay.h"
#include "game/feedback/NumberFeeder.h"
#include "game/hud/HUDOverlay.h"
#include "game/hud/HudModule.h"
#include "game/hud/NitroTank.h"
#include "game/hud/ResultsScreen.h"
#include "platform/GameWindow.h"
#include "platform/QuitSignals.h"
#include "game/race/CSplineSceneNodeFactory.h"
#include "game/race/RaceModule.h"
#include "game/record/RecordFolder.h"
#include "game/record/RecordModule.h"
#include "settings/SettingsKeys.h"
#include "game/shell/DeviceChoice.h"
#include "game/shell/HostLink.h"
#include "game/shell/OperatorModule.h"
#include "game/sound/Sound.h"
#include "game/vegetation/CTovrinTreeSceneNodeFactory.h"
#include "game/vegetation/VegetationModule.h"

#include <unistd.h>

namespace kelvane {
namespace {

// The boats' shaded look, then their wakes and flames from `particles`.
BoatEffectsFactory boatEffects(ShaderMaterials* shader, bool shaderMaterials, BoatEffectsFactory particles)
{
    return [shader, shaderMaterials, particles](irr::scene::IMeshSceneNode* mesh) -> std::unique_ptr<BoatEffects> {
        if (shaderMaterials) {
            const auto type = static_cast<irr::video::E_MATERIAL_TYPE>(
                shader->getMaterialType(kShaderLitSpecular, irr::video::EMT_SOLID));
            for (irr::u32 i = 0; i < mesh->getMaterialCount(); ++i) mesh->getMaterial(i).MaterialType = type;
        }
        return particles ? particles(mesh) : nullptr;
    };
}

// The session record, from start to quit; none when `records` is off.
std::unique_ptr<record::RecordModule> makeRecord(const RaceModule& race)
{
    const SettingsFile& cfg = SettingsFile::instance(keys::kGameCfg);
    if (!keys::records.read(cfg)) return nullptr;
    record::RecordSetup setup;
    char here[4096];
    const std::string folder = getcwd(here, sizeof here) ? here : ".";
    setup.root = record::recordsRoot(settingsPlace(folder), keys::recordsDir.read(cfg));
    setup.info.version = KELVANE_VERSION;
    setup.info.settings = record::settingsInForce(cfg);
    irr::video::IVideoDriver* driver = engine().driver();
    for (const wchar_t* c = driver->getName(); c && *c; ++c)
        setup.info.renderer += *c < 128 ? static_cast<char>(*c) : '?';
    setup.info.screenWidth = static_cast<int>(driver->getScreenSize().Width);
    setup.info.screenHeight = static_cast<int>(driver->getScreenSize().Height);
    setup.info.values = keys::recordsValues.read(cfg);
    setup.raceCounts = [&race] { return record::RaceCounts{race.ramps().boosts(), race.ramps().jumps()}; };
    setup.quitSignal = quitSignal;
    return std::make_unique<record::RecordModule>(numberFeeder(), round(), std::move(setup));
}

} // namespace

GameServices::GameServices() = default;
GameServices::~GameServices()
{
    if (shader) shader->drop();
    if (wakeLayer) wakeLayer->drop();
}

void createGameServices(GameServices& s, HostLink* link)
{
    s.link = link;
    registerSplineSceneNodeFactory(engine().sceneManager(), engine().device());
    s.shader = new ShaderMaterials(shaderSupport());
    registerTreeSceneNodeFactory(engine().sceneManager(), engine().device(), s.shader);
    s.vegetation = std::make_unique<VegetationModule>(engine().sceneManager());
    const WaterQuality water = graphicsQuality().water;
    const bool shaderMaterials = shaderSupport() && water != kWaterSimple;

    s.results = std::make_unique<ResultsScreen>();
    s.resultsModule = std::make_unique<ResultsModule>(*s.results);
    s.hud = std::make_unique<HUDOverlay>();
    std::shared_ptr<HUDPainter> painter = createDriverPainter();
    s.hud->setNitro(std::make_unique<NitroTank>(engine().driver(), s.hud->rightBar(), painter),
                    std::make_unique<NitroBanner>(engine().driver(), painter));
    setFeedbackDisplay(s.hud.get());
    const GraphicsQuality& quality = graphicsQuality();
    BoatParticleLook particles;
    // The software renderer adds the particle pictures at full strength,
    // whatever their colours: its wakes would be a white sheet over the lake.
    particles.wakes = quality.wakes && engine().driver()->getDriverType() != kSoftwareDriver;
    particles.colourScale = quality.water == kWaterSimple ? 1.f : 0.5f;
    if (!s.wakeLayer) s.wakeLayer = new WakeLayer(quality.wakeDivisor, &s.sceneTarget);
    particles.layer = s.wakeLayer;
    s.race = std::make_unique<RaceModule>(s.hud.get(),
                                          boatEffects(s.shader, shaderMaterials, boatParticleEffects(particles)),
                                          courseRampLook(s.shader, water));
    s.hudModule = std::make_unique<HudModule>(*s.hud);
    s.courseMaterials = std::make_unique<CourseMaterialsModule>(s.shader, water);
    s.shaderWater = nullptr;
    if (shaderMaterials) {
        auto shaded = std::make_unique<WaterModule>(*s.shader, water);
        shaded->setImageSize(quality.waterImageSize);
        shaded->setSceneTarget(&s.sceneTarget);
        s.shaderWater = shaded.get();
        s.water = std::move(shaded);
    } else {
        s.water = std::make_unique<SimpleWaterModule>();
    }

    s.record = makeRecord(*s.race);

    HostEvents& host = hostEvents();
    RaceModule* race = s.race.get();
    record::RecordModule* rec = s.record.get();
    host.colourModeChanged = [race, rec](int mode) {
        race->showColourMode(mode);
        if (rec) rec->colourChanged(mode);
    };
    ResultsScreen* results = s.results.get();
    host.resultsTitle = [results, rec](const std::string& title) {
        results->setTitle(title);
        if (rec) rec->resultsTitle(title);
    };
    if (rec) {
        host.hostQuit = [rec] { rec->hostQuit(); };
        host.linkChanged = [rec](bool up) { rec->linkChanged(up); };
    }
    host.masterVolume = [](float v) { setMasterVolume(v); };
    host.soundVolume = [](const std::string& name, float v) { setSoundVolume(name, v); };
    if (GameWindow* w = s.window) host.windowOrder = [w](bool top) { top ? w->bringToFront() : w->sendToBack(); };

    // The order of the course build (after the scene file) and of each frame:
    // the ground's trees and grass, the race (boats, path, camera rig; the
    // engine sound), the course's materials, the HUD (fed after the scene is
    // drawn), the results (over the fade), the water after the load.
    s.modules.clear();
    s.modules.add(*s.vegetation);
    s.modules.add(*s.race);
    s.modules.add(*s.courseMaterials);
    s.modules.add(*s.hudModule);
    s.modules.add(*s.resultsModule);
    s.modules.add(*s.water);
    std::function<void()> mark;
    if (record::RecordModule* rec = s.record.get()) mark = [rec] { rec->mark(); };
    s.operatorPage = OperatorModule::create(SettingsFile::instance(keys::kGameCfg), numberFeeder(), round(),
                                            engine().driver(), kQualityWords[quality.quality], std::move(mark));
    if (s.operatorPage) s.modules.add(*s.operatorPage);
    // Last: it samples what the HUD has just been handed.
    if (s.record) s.modules.add(*s.record);
}

void destroyGameServices(GameServices& s)
{
    s.modules.endOfRun();
    s.modules.clear();
    s.operatorPage.reset();
    hostEvents() = HostEvents{};
    setFeedbackDisplay(nullptr);
    s.record.reset();
    s.shaderWater = nullptr;
    s.water.reset();
    s.courseMaterials.reset();
    s.hudModule.reset();
    s.race.reset();
    s.vegetation.reset();
    s.hud.reset();
    s.resultsModule.reset();
    s.results.reset();
    if (s.shader) s.shader->drop();
    s.shader = nullptr;
    s.link = nullptr;
}

} // namespace kelvane
