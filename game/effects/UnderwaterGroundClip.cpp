#include "game/effects/UnderwaterGroundClip.h"

#include "game/engine/SceneHelpers.h"

namespace kelvane {

using namespace irr;

void UnderwaterGroundClip::OnNodePreRender(scene::ISceneNode* node)
{
    if (pass_ != scene::ESNRP_SOLID || node != ground_) return;
    // Keeps what lies at or above the margin under the surface.
    const core::plane3df keep(core::vector3df(0, -kMargin, 0), core::vector3df(0, 1, 0));
    ClipPlaneTable::instance().set(kPlane, keep, true);
    clipping_ = true;
}

void UnderwaterGroundClip::OnNodePostRender(scene::ISceneNode*)
{
    if (!clipping_) return;
    ClipPlaneTable::instance().enable(kPlane, false);
    clipping_ = false;
}

} // namespace kelvane
