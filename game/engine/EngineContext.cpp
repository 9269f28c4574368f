#include "game/engine/EngineContext.h"

#include <irrlicht.h>

namespace kelvane {
namespace {
EngineContext* filledLast = nullptr;

EngineTimer& filledLastTimer()
{
    static EngineTimer spare;
    return filledLast ? filledLast->engineTimer() : spare;
}
} // namespace

EngineContext::~EngineContext()
{
    if (filledLast == this) filledLast = nullptr;
}

void EngineContext::set(irr::IrrlichtDevice* device)
{
    device_ = device;
    driver_ = device ? device->getVideoDriver() : nullptr;
    smgr_ = device ? device->getSceneManager() : nullptr;
    engineTimer_.attach(device ? device->getTimer() : nullptr);
    if (device) filledLast = this;
}

bool timerHeld() { return filledLastTimer().held(); }
void holdTimer(bool hold) { filledLastTimer().hold(hold); }

} // namespace kelvane
