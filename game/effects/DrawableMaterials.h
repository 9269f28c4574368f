#pragma once
// Course files name engine materials that not every driver can draw: the
// software renderer faults on a tiled detail map. Each material falls back
// to plain solid where the driver says it cannot draw it.

#include <irrlicht.h>

namespace kelvane {

// `type` itself when `driver` can draw it, else EMT_SOLID.
irr::video::E_MATERIAL_TYPE drawableMaterialType(irr::video::IVideoDriver* driver, irr::video::E_MATERIAL_TYPE type);

// Applies drawableMaterialType to every material of `root` and the nodes
// below it; returns how many materials changed.
int fallBackToDrawableMaterials(irr::video::IVideoDriver* driver, irr::scene::ISceneNode* root);

} // namespace kelvane
