#pragma once
// Creates the course file's "splineSceneNode" and "fogSkybox" nodes for the
// engine's scene loader.

#include "game/effects/ICompatSceneNode.h"

namespace kelvane {

class CSplineSceneNodeFactory : public ICompatSceneNodeFactory {
public:
    // Neither is grabbed: the scene manager holds the factory, not the reverse.
    CSplineSceneNodeFactory(irr::scene::ISceneManager* smgr, irr::IrrlichtDevice* device);

    irr::scene::ISceneNode* addSceneNode(irr::scene::ESCENE_NODE_TYPE type,
                                         irr::scene::ISceneNode* parent = nullptr) override;
    irr::scene::ISceneNode* addSceneNode(const irr::c8* typeName, irr::scene::ISceneNode* parent = nullptr) override;
    irr::u32 getCreatableSceneNodeTypeCount() const override { return 2; }
    irr::scene::ESCENE_NODE_TYPE getCreateableSceneNodeType(irr::u32 idx) const override;
    const irr::c8* getCreateableSceneNodeTypeName(irr::u32 idx) const override;
    const irr::c8* getCreateableSceneNodeTypeName(irr::scene::ESCENE_NODE_TYPE type) const override;

private:
    irr::scene::ISceneManager* smgr_;
    irr::IrrlichtDevice* device_;
};

// Game initialisation: registers one factory with the scene manager, which
// then holds it for the run.
void registerSplineSceneNodeFactory(irr::scene::ISceneManager* smgr, irr::IrrlichtDevice* device);

} // namespace kelvane
