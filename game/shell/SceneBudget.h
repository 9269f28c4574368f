#pragma once
// The frame budget at work on the frame: draws the 3D scene at the render
// scale (into a smaller picture stretched over the screen before the HUD,
// which is always drawn at the screen's own size), and, unless
// `frame_budget` is off, feeds each course frame's time to the budget's
// step and carries its level out on the scale, the wakes' buffer and the
// water's mirror images. Nothing the trainee is shown depends on it.

#include "game/core/FrameBudget.h"
#include "settings/SettingsKeys.h"

#include <irrlicht.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvane {

class SceneTarget;
class WakeLayer;
class WaterModule;

// The scene drawn into a texture of the scale's size, or straight into the
// screen at scale 1 (and where the driver cannot draw into textures). Its
// texture is the driver's: drop the scaler before the driver.
class SceneScaler {
public:
    explicit SceneScaler(SceneTarget& target) : target_(target) {}
    ~SceneScaler();
    SceneScaler(const SceneScaler&) = delete;
    SceneScaler& operator=(const SceneScaler&) = delete;

    void setScale(float scale) { scale_ = scale; }
    float scale() const { return scale_; }

    // Before the scene is drawn; after it, before the HUD.
    void begin(irr::video::IVideoDriver* driver);
    void end(irr::video::IVideoDriver* driver);

    // The picture the scene went into (nullptr: the screen).
    irr::video::ITexture* picture() const { return picture_; }

private:
    SceneTarget& target_;
    float scale_ = 1.f;
    irr::video::IVideoDriver* driver_ = nullptr;
    irr::video::ITexture* picture_ = nullptr;
    bool drawing_ = false;
};

// What the budget tunes, besides the scale; either may be missing.
struct BudgetParts {
    WakeLayer* wakes = nullptr;
    WaterModule* water = nullptr;
};

class SceneBudget {
public:
    // Hears each step, as budgetStep says it (the log and the session record).
    using LogLine = std::function<void(const std::string& step)>;

    // `capMs`: the frame-rate cap's interval. `full`: the quality preset's
    // picture (its wakes' buffer and mirror images).
    SceneBudget(const RenderScale& scale, bool governed, float capMs, const GraphicsQuality& full,
                SceneTarget& target, const BudgetParts& parts, LogLine log);

    void beginScene(irr::video::IVideoDriver* driver) { scaler_.begin(driver); }
    void endScene(irr::video::IVideoDriver* driver) { scaler_.end(driver); }

    // A course frame's work in milliseconds, the wait for the cap left out.
    void frameDone(float ms);

    const BudgetLevel& current() const { return ladder_[static_cast<std::size_t>(level_)]; }
    const std::vector<BudgetLevel>& ladder() const { return ladder_; }
    // Draws the next frames as `level` says, whatever the budget's level
    // (the still frames' comparison); the budget's next step puts its own back.
    void use(const BudgetLevel& level) { apply(level); }
    int level() const { return level_; }
    const SceneScaler& scaler() const { return scaler_; }

private:
    void apply(const BudgetLevel& level);

    std::vector<BudgetLevel> ladder_;
    std::unique_ptr<FrameBudget> budget_;  // none: `frame_budget` off
    SceneScaler scaler_;
    BudgetParts parts_;
    LogLine log_;
    int level_ = 0;
};

} // namespace kelvane
