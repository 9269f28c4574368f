#include "game/engine/EngineContext.h"

#include "game/engine/SceneHelpers.h"

#include <irrlicht.h>

namespace kelvane {
namespace {
EngineContext* filledLast = nullptr;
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

EngineContext& engine()
{
    static EngineContext spare;
    return filledLast ? *filledLast : spare;
}

bool timerHeld() { return engine().engineTimer().held(); }
void holdTimer(bool hold) { engine().engineTimer().hold(hold); }

irr::scene::ISceneNode* findNodeById(int id)
{
    irr::scene::ISceneManager* smgr = engine().sceneManager();
    return findNodeById(id, smgr ? smgr->getRootSceneNode() : nullptr);
}

} // namespace kelvane
