#include "game/shell/GameModules.h"

#include "game/effects/BoatParticles.h"
#include "game/effects/CFogSkyBoxSceneNode.h"
#include "game/effects/ShaderMaterials.h"
#include "game/effects/SimpleWater.h"
#include "game/effects/WakeLayer.h"
#include "game/effects/Water.h"
#include "game/engine/EngineContext.h"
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

// The host's volumes go to the sound cache.
class SoundVolumes : public HostEventListener {
public:
    explicit SoundVolumes(SoundCache& sounds) : sounds_(sounds) {}
    void masterVolume(float volume) override { sounds_.setMasterVolume(volume); }
    void soundVolume(const std::string& sound, float volume) override { sounds_.setVolume(sound, volume); }

private:
    SoundCache& sounds_;
};

// The host's stacking commands go to the placed window.
class WindowStacking : public HostEventListener {
public:
    explicit WindowStacking(GameWindow& window) : window_(window) {}
    void windowOrder(bool top) override { top ? window_.bringToFront() : window_.sendToBack(); }

private:
    GameWindow& window_;
};

// The session record, from start to quit; none when `records` is off.
std::unique_ptr<record::RecordModule> makeRecord(const SettingsFile& cfg, irr::video::IVideoDriver* driver,
                                                 const RaceModule& race, NumberFeeder* feeder, MessageBoard* messages)
{
    if (!keys::records.read(cfg)) return nullptr;
    record::RecordSetup setup;
    char here[4096];
    const std::string folder = getcwd(here, sizeof here) ? here : ".";
    setup.root = record::recordsRoot(settingsPlace(folder), keys::recordsDir.read(cfg));
    setup.info.version = KELVANE_VERSION;
    setup.info.settings = record::settingsInForce(cfg);
    for (const wchar_t* c = driver->getName(); c && *c; ++c)
        setup.info.renderer += *c < 128 ? static_cast<char>(*c) : '?';
    setup.info.screenWidth = static_cast<int>(driver->getScreenSize().Width);
    setup.info.screenHeight = static_cast<int>(driver->getScreenSize().Height);
    setup.info.values = keys::recordsValues.read(cfg);
    setup.raceCounts = [&race] { return record::RaceCounts{race.ramps().boosts(), race.ramps().jumps()}; };
    setup.quitSignal = quitSignal;
    setup.messages = messages;
    return std::make_unique<record::RecordModule>(feeder, std::move(setup));
}
} // namespace

GameServices::GameServices() = default;
GameServices::~GameServices()
{
    if (shader) shader->drop();
    if (wakeLayer) wakeLayer->drop();
}

void createGameServices(GameServices& s, const ServicesContext& context)
{
    EngineContext& engine = context.engine;
    irr::video::IVideoDriver* driver = engine.driver();
    registerSplineSceneNodeFactory(engine.sceneManager(), engine.device(), createFogSkyBox);
    const GraphicsQuality& quality = context.quality;
    s.shader = new ShaderMaterials(engine, context.shaders);
    registerTreeSceneNodeFactory(engine.sceneManager(), engine.device(), quality.foliage, s.shader);
    s.vegetation = std::make_unique<VegetationModule>(engine.sceneManager(), quality.foliage);
    // The one choice of the water: the shader water, with the shader
    // manager's lit materials on the course's models, the ramps and the
    // boats, or the simple water with the engine's own materials.
    const bool shaded = s.shader->shaderSupport() && quality.water != kWaterSimple;

    s.results = std::make_unique<ResultsScreen>(&s.sound, HUDResources::fromEngine(engine));
    s.resultsModule = std::make_unique<ResultsModule>(*s.results, driver);
    // The host's colour is green until its first switch, which comes in a frame.
    s.hud = std::make_unique<HUDOverlay>(HUDResources::fromEngine(engine), 0, context.startMs);
    std::shared_ptr<HUDPainter> painter = createDriverPainter(driver);
    s.hud->setNitro(std::make_unique<NitroTank>(driver, s.hud->rightBar(), painter, &s.sound),
                    std::make_unique<NitroBanner>(driver, painter, &s.sound));
    BoatParticleLook particles;
    // The software renderer adds the particle pictures at full strength,
    // whatever their colours: its wakes would be a white sheet over the lake.
    particles.wakes = quality.wakes && driver->getDriverType() != kSoftwareDriver;
    particles.colourScale = quality.water == kWaterSimple ? 1.f : 0.5f;
    if (!s.wakeLayer) s.wakeLayer = new WakeLayer(quality.wakeDivisor, &s.sceneTarget);
    particles.layer = s.wakeLayer;
    s.race = std::make_unique<RaceModule>(
        RaceContext{engine.sceneManager(), &s.sound, keys::roundDuration.readRaw(context.cfg), &engine.engineTimer()}, s.hud.get(),
        boatEffects(s.shader, shaded, boatParticleEffects(particles)), courseRampLook(s.shader, shaded));
    s.hudModule = std::make_unique<HudModule>(*s.hud);
    s.courseMaterials = std::make_unique<CourseMaterialsModule>(engine.sceneManager(), s.shader, shaded);
    s.groundLod = std::make_unique<GroundLodModule>(engine.sceneManager());
    s.shaderWater = nullptr;
    s.clipPlanes = ClipPlaneTable(driver);
    if (shaded) {
        auto shaderWater = std::make_unique<WaterModule>(engine, *s.shader, quality.water, s.clipPlanes);
        shaderWater->setImageSize(quality.waterImageSize);
        shaderWater->setSceneTarget(&s.sceneTarget);
        s.shaderWater = shaderWater.get();
        s.water = std::move(shaderWater);
    } else {
        s.water = std::make_unique<SimpleWaterModule>(engine);
    }

    s.record = makeRecord(context.cfg, driver, *s.race, context.feeder, context.messages);
    s.hostEvents.add(*s.race);
    s.hostEvents.add(*s.results);
    if (s.record) s.hostEvents.add(*s.record);
    s.soundVolumes = std::make_unique<SoundVolumes>(s.sound);
    s.hostEvents.add(*s.soundVolumes);
    if (s.window) {
        s.windowStacking = std::make_unique<WindowStacking>(*s.window);
        s.hostEvents.add(*s.windowStacking);
    }

    // The order of the course build (after the scene file) and of each frame:
    // the ground's trees and grass, the HUD (its bars step with the newest
    // values and feed the boats), the race (boats, path, camera rig, the
    // engine sound; the boats' speeds after the bars fed them), the course's
    // materials, the results (over the fade), the ground's far detail and
    // the water after the load (the water clips the ground's stand-in).
    s.modules.clear();
    s.modules.add(*s.vegetation);
    s.modules.add(*s.hudModule);
    s.modules.add(*s.race);
    s.modules.add(*s.courseMaterials);
    s.modules.add(*s.resultsModule);
    s.modules.add(*s.groundLod);
    s.modules.add(*s.water);
    std::function<void()> mark;
    if (record::RecordModule* rec = s.record.get()) mark = [rec] { rec->mark(); };
    s.operatorPage = OperatorModule::create(context.cfg, context.feeder, *context.round, driver,
                                            kQualityWords[quality.quality], std::move(mark));
    if (s.operatorPage) s.modules.add(*s.operatorPage);
    // Last: it samples what the HUD has just been handed.
    if (s.record) s.modules.add(*s.record);
}

void destroyGameServices(GameServices& s)
{
    s.modules.endOfRun();
    s.modules.clear();
    s.operatorPage.reset();
    s.hostEvents = HostEvents{};
    s.windowStacking.reset();
    s.soundVolumes.reset();
    s.record.reset();
    s.shaderWater = nullptr;
    s.water.reset();
    s.groundLod.reset();
    s.courseMaterials.reset();
    s.hudModule.reset();
    s.race.reset();
    s.vegetation.reset();
    s.hud.reset();
    s.resultsModule.reset();
    s.results.reset();
    if (s.shader) s.shader->drop();
    s.shader = nullptr;
}

} // namespace kelvane
