#pragma once
// The device, driver, scene manager and timer that a part of the game
// reaches the engine through. Start-up makes one from each device it makes
// and empties it when the device goes; the root hands it (or the one
// object of it a part uses) to each part. The engine objects are borrowed
// from the device; nothing here is dropped.

#include "game/engine/EngineTimer.h"

namespace irr {
class IrrlichtDevice;
namespace video { class IVideoDriver; }
namespace scene { class ISceneManager; }
} // namespace irr

namespace kelvane {

class EngineContext {
public:
    EngineContext() = default;
    explicit EngineContext(irr::IrrlichtDevice* device) { set(device); }
    // Parts keep references to it and to its timer.
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // Fills the context from `device` (or empties it with nullptr).
    void set(irr::IrrlichtDevice* device);

    irr::IrrlichtDevice* device() const { return device_; }
    irr::video::IVideoDriver* driver() const { return driver_; }
    irr::scene::ISceneManager* sceneManager() const { return smgr_; }
    irr::ITimer* timer() const { return engineTimer_.timer(); }
    EngineTimer& engineTimer() { return engineTimer_; }
    const EngineTimer& engineTimer() const { return engineTimer_; }

private:
    irr::IrrlichtDevice* device_ = nullptr;
    irr::video::IVideoDriver* driver_ = nullptr;
    irr::scene::ISceneManager* smgr_ = nullptr;
    EngineTimer engineTimer_;
};

} // namespace kelvane
