/*
 * Walks scene trees depth first, to collect nodes or mark meshes static, and mirrors the driver's
 * user clip planes. The three searches differ only in the test they hand to one recursive
 * template. The clip plane table stores planes and flags even without a driver and passes changes
 * on when it has one.
 */
#include "game/engine/SceneHelpers.h"

#include <cstring>

namespace kelvane {
namespace {

template <typename Match>
void search(irr::scene::ISceneNode* node, NodeList& out, const Match& match)
{
    if (!node) return;
    if (match(node)) {
        out.push_back(node);
        // Stopping here keeps a match nested under another match out of the list.
        return;
    }
    for (irr::scene::ISceneNode* child : node->getChildren()) search(child, out, match);
}

} // namespace

void findNodesByName(const char* name, NodeList& out, irr::scene::ISceneNode* start)
{
    search(start, out, [name](irr::scene::ISceneNode* n) {
        return n->getName() && std::strcmp(n->getName(), name) == 0;
    });
}

void findNodesById(irr::s32 id, NodeList& out, irr::scene::ISceneNode* start)
{
    search(start, out, [id](irr::scene::ISceneNode* n) { return n->getID() == id; });
}

void findNodesByType(irr::scene::ESCENE_NODE_TYPE type, NodeList& out, irr::scene::ISceneNode* start)
{
    search(start, out, [type](irr::scene::ISceneNode* n) { return n->getType() == type; });
}

irr::scene::ISceneNode* findNodeById(irr::s32 id, irr::scene::ISceneNode* start)
{
    // Collects all matches before taking the first, so a hit near the root still costs the whole
    // walk.
    NodeList found;
    findNodesById(id, found, start);
    return found.empty() ? nullptr : found.front();
}

void ClipPlaneTable::set(int i, const irr::core::plane3df& plane, bool on)
{
    if (i < 0 || i >= kPlanes) return;
    // Stored even when `on` is false, so a later enable can use the plane.
    planes_[i] = plane;
    enabled_[i] = on;
    if (driver_) driver_->setClipPlane(static_cast<irr::u32>(i), plane, on);
}

void ClipPlaneTable::enable(int i, bool on)
{
    if (i < 0 || i >= kPlanes) return;
    enabled_[i] = on;
    if (driver_) driver_->enableClipPlane(static_cast<irr::u32>(i), on);
}

irr::core::plane3df ClipPlaneTable::get(int i) const
{
    if (!enabled(i)) return irr::core::plane3df(irr::core::vector3df(0, 0, 0), 0.f);
    return planes_[i];
}

void ClipPlaneTable::applyAll(bool on)
{
    if (!driver_) return;
    // The flags are only read, so applyAll(false) followed by applyAll(true) restores the earlier
    // state.
    for (int i = 0; i < kPlanes; ++i)
        driver_->enableClipPlane(static_cast<irr::u32>(i), on && enabled_[i]);
}

void ClipPlaneTable::reset()
{
    for (int i = 0; i < kPlanes; ++i) enable(i, false);
}

int markStaticMeshes(irr::scene::ISceneNode* start)
{
    if (!start) return 0;
    int marked = 0;
    if (start->getType() == irr::scene::ESNT_MESH) {
        irr::scene::IMesh* mesh = static_cast<irr::scene::IMeshSceneNode*>(start)->getMesh();
        // The first buffer's hint stands for the whole mesh, so a mesh shared by several nodes is
        // marked and counted once.
        if (mesh && mesh->getMeshBufferCount() > 0 &&
            mesh->getMeshBuffer(0)->getHardwareMappingHint_Vertex() != irr::scene::EHM_STATIC) {
            mesh->setHardwareMappingHint(irr::scene::EHM_STATIC);
            ++marked;
        }
    }
    for (irr::scene::ISceneNode* child : start->getChildren()) marked += markStaticMeshes(child);
    return marked;
}

} // namespace kelvane
