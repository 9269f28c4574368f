#pragma once
// Thin bases of the game's own scene nodes and node factories. They add
// nothing to the engine's interfaces: transformations, children, animators,
// attributes and the member copy that clones use are the engine's own.

#include <irrlicht.h>

namespace kelvane {

class ICompatSceneNode : public irr::scene::ISceneNode {
public:
    ICompatSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr, irr::s32 id,
                     const irr::core::vector3df& position = irr::core::vector3df(0, 0, 0),
                     const irr::core::vector3df& rotation = irr::core::vector3df(0, 0, 0),
                     const irr::core::vector3df& scale = irr::core::vector3df(1, 1, 1))
        : irr::scene::ISceneNode(parent, smgr, id, position, rotation, scale)
    {
    }
};

class ICompatSceneNodeFactory : public irr::scene::ISceneNodeFactory {};

} // namespace kelvane
