#pragma once
// The game's process-wide parts and where they meet: the shader manager, the
// HUD with its nitro tank and banner, the race, the results, the vegetation,
// the water and the course materials, made here and handed to each other here,
// and the one list of course modules in the order of the course build and of
// the frame.

#include "game/core/CourseModule.h"
#include "game/feedback/FeedbackDisplay.h"
#include "game/engine/SceneHelpers.h"
#include "game/engine/GroundLod.h"
#include "game/engine/SceneTarget.h"
#include "settings/SettingsKeys.h"
#include "game/shell/CourseMaterials.h"
#include "game/sound/Sound.h"

#include <memory>

namespace kelvane {

class EngineContext;
class GameWindow;
class MessageBoard;
class HostLink;
class NumberFeeder;
class HUDOverlay;
class ShaderMaterials;
class HudModule;
class OperatorModule;
class RaceModule;
class ResultsModule;
class ResultsScreen;
class VegetationModule;
namespace record {
class RecordModule;
}
class WakeLayer;
class WaterModule;

struct GameServices {
    // The sound effects cache: opened at initialisation, closed after the
    // loop, and heard by every part below that plays a sound.
    SoundCache sound;
    GameWindow* window = nullptr;  // the placed window, made at start-up (or none)
    // Whoever hears the host's colour, results title, volumes and stacking.
    HostEvents hostEvents;
    std::unique_ptr<HostEventListener> soundVolumes;
    std::unique_ptr<HostEventListener> windowStacking;
    ShaderMaterials* shader = nullptr;  // the shader manager (reference counted)
    ClipPlaneTable clipPlanes;          // the engine's user clip planes as set
    std::unique_ptr<VegetationModule> vegetation;
    std::unique_ptr<HUDOverlay> hud;
    std::unique_ptr<RaceModule> race;
    std::unique_ptr<HudModule> hudModule;
    std::unique_ptr<ResultsScreen> results;  // also drawn under the small loading picture
    std::unique_ptr<ResultsModule> resultsModule;
    std::unique_ptr<CourseMaterialsModule> courseMaterials;
    std::unique_ptr<GroundLodModule> groundLod;
    // The shader water, or the simple water when it cannot run.
    std::unique_ptr<CourseModule> water;
    std::unique_ptr<record::RecordModule> record;  // none with `records` off
    WaterModule* shaderWater = nullptr;  // `water` when it is the shader water
    // Where the scene is drawn, and the boats' wakes buffer (reference
    // counted): the frame's budget tunes both.
    SceneTarget sceneTarget;
    WakeLayer* wakeLayer = nullptr;
    // The operator page, when operator_port asks for it.
    std::unique_ptr<OperatorModule> operatorPage;
    CourseModules modules;

    GameServices();
    ~GameServices();
};

// Initialisation, after the preloads and the shader support decision:
// registers the scene node factories, makes the shader manager, the results
// screen, the HUD with its nitro tank and banner, and the race, connects the
// host's events and lists the course modules.
struct ServicesContext {
    const SettingsFile& cfg;    // the game's settings, which outlive the services
    EngineContext& engine;      // the game's device, which outlives the services
    std::uint32_t startMs = 0;  // the engine timer
    bool shaders = false;       // the driver runs the game's shaders
    GraphicsQuality quality;    // the settings' graphics record
    NumberFeeder* feeder = nullptr;  // the host link's numbers, for the record and the operator page (may be none)
    const Round* round = nullptr;    // the game's, which the operator page shows
    MessageBoard* messages = nullptr;  // the game's, where the record says it stopped
};
void createGameServices(GameServices& services, const ServicesContext& context);
// After the loop: the modules' end of run, then the HUD, the host's events
// and the shader manager go.
void destroyGameServices(GameServices& services);

} // namespace kelvane
