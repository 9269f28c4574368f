/*
 * Maps two node types and their scene-file names to constructors. A name is looked up in kTypes
 * and handed on as a type to the other overload, which builds the node under the given parent, or
 * under the root when there is none; an unknown name or type yields null.
 */
#include "game/race/CSplineSceneNodeFactory.h"

#include "game/effects/CFogSkyBoxSceneNode.h"
#include "game/race/CSplineSceneNode.h"

#include <cstring>

namespace kelvane {

using namespace irr;

namespace {

struct NodeType {
    scene::ESCENE_NODE_TYPE type;
    const c8* name;
};
const NodeType kTypes[2] = {{kSplineType, "splineSceneNode"}, {kFogSkyBoxType, "fogSkybox"}};

} // namespace

CSplineSceneNodeFactory::CSplineSceneNodeFactory(scene::ISceneManager* smgr, IrrlichtDevice* device)
    : smgr_(smgr), device_(device)
{
}

scene::ISceneNode* CSplineSceneNodeFactory::addSceneNode(scene::ESCENE_NODE_TYPE type, scene::ISceneNode* parent)
{
    if (!parent) parent = smgr_->getRootSceneNode();
    scene::ISceneNode* node = nullptr;
    if (type == kSplineType)
        node = new CSplineSceneNode(parent, smgr_, -1, device_);
    else if (type == kFogSkyBoxType)
        node = new CFogSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, parent, smgr_, -1);
    // The parent grabbed the node in its constructor, so the reference from new is released; the
    // returned pointer is borrowed from the scene graph.
    if (node) node->drop();
    return node;
}

scene::ISceneNode* CSplineSceneNodeFactory::addSceneNode(const c8* typeName, scene::ISceneNode* parent)
{
    if (!typeName) return nullptr;
    for (const NodeType& t : kTypes)
        if (std::strcmp(typeName, t.name) == 0) return addSceneNode(t.type, parent);
    return nullptr;
}

scene::ESCENE_NODE_TYPE CSplineSceneNodeFactory::getCreateableSceneNodeType(u32 idx) const
{
    // Valid indices are 0 and 1, in step with the count of 2 that the header reports.
    return idx < 2 ? kTypes[idx].type : scene::ESNT_UNKNOWN;
}

const c8* CSplineSceneNodeFactory::getCreateableSceneNodeTypeName(u32 idx) const
{
    return idx < 2 ? kTypes[idx].name : nullptr;
}

const c8* CSplineSceneNodeFactory::getCreateableSceneNodeTypeName(scene::ESCENE_NODE_TYPE type) const
{
    for (const NodeType& t : kTypes)
        if (t.type == type) return t.name;
    return nullptr;
}

void registerSplineSceneNodeFactory(scene::ISceneManager* smgr, IrrlichtDevice* device)
{
    auto* factory = new CSplineSceneNodeFactory(smgr, device);
    smgr->registerSceneNodeFactory(factory);
    // The scene manager grabbed the factory when registering it, so this drop leaves it the owner.
    factory->drop();
}

} // namespace kelvane
