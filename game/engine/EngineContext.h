#pragma once
// The one place every part of the game reaches the engine through.
// All four objects are borrowed from the device; nothing here is dropped.

namespace irr {
class IrrlichtDevice;
class ITimer;
namespace video { class IVideoDriver; }
namespace scene { class ISceneManager; }
} // namespace irr

namespace kelvane {

class EngineContext {
public:
    static EngineContext& instance();

    // Fills the context from `device` (or empties it with nullptr).
    void set(irr::IrrlichtDevice* device);

    irr::IrrlichtDevice* device() const { return device_; }
    irr::video::IVideoDriver* driver() const { return driver_; }
    irr::scene::ISceneManager* sceneManager() const { return smgr_; }
    irr::ITimer* timer() const { return timer_; }

private:
    irr::IrrlichtDevice* device_ = nullptr;
    irr::video::IVideoDriver* driver_ = nullptr;
    irr::scene::ISceneManager* smgr_ = nullptr;
    irr::ITimer* timer_ = nullptr;
};

inline EngineContext& engine() { return EngineContext::instance(); }

// The engine timer counts its stops and starts; these switch it to running
// or stopped whatever the count was.
void startEngineTimer();
void stopEngineTimer();

// Nested hold of the engine timer: the timer stands still during held work
// and then, if it was running, catches up with the real time that passed.
void holdTimer(bool hold);
// true while a hold runs (per-frame code that must not run twice a frame
// skips the water's extra scene passes by it).
bool timerHeld();

} // namespace kelvane
