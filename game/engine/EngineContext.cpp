/*
 * Points the context at a device's driver, scene manager and timer together; a null device clears
 * them all.
 */
#include "game/engine/EngineContext.h"

#include <irrlicht.h>

namespace kelvane {

void EngineContext::set(irr::IrrlichtDevice* device)
{
    device_ = device;
    driver_ = device ? device->getVideoDriver() : nullptr;
    smgr_ = device ? device->getSceneManager() : nullptr;
    engineTimer_.attach(device ? device->getTimer() : nullptr);
}

} // namespace kelvane
