#pragma once
// Node searches and the user clip plane table shared by the scene code.

#include <irrlicht.h>

#include <vector>

namespace kelvane {

using NodeList = std::vector<irr::scene::ISceneNode*>;

// A matching node is appended and its children are not searched; otherwise
// the children are searched in order (nothing under a null `start`).
void findNodesByName(const char* name, NodeList& out, irr::scene::ISceneNode* start);
void findNodesById(irr::s32 id, NodeList& out, irr::scene::ISceneNode* start);
void findNodesByType(irr::scene::ESCENE_NODE_TYPE type, NodeList& out, irr::scene::ISceneNode* start);
// The first match, or nullptr.
irr::scene::ISceneNode* findNodeById(irr::s32 id, irr::scene::ISceneNode* start);
// Marks the meshes of the mesh nodes under `start` (and `start` itself) as
// static, so that the driver keeps them in buffer objects instead of
// sending their vertices every frame; returns how many meshes it marked.
int markStaticMeshes(irr::scene::ISceneNode* start);

// The engine's six user clip planes as the game set them, which the driver
// cannot be asked for. One per game, made by the root and handed to what
// clips (the water and its ground clip).
class ClipPlaneTable {
public:
    static constexpr int kPlanes = 6;

    // The planes go to `driver` as they are set (none: only stored).
    explicit ClipPlaneTable(irr::video::IVideoDriver* driver = nullptr) : driver_(driver) {}

    void set(int i, const irr::core::plane3df& plane, bool enabled);
    void enable(int i, bool enabled);
    // The stored plane when enabled, else the zero plane.
    irr::core::plane3df get(int i) const;
    bool enabled(int i) const { return i >= 0 && i < kPlanes && enabled_[i]; }
    // true: switch every driver plane to its flag; false: all off, flags kept.
    void applyAll(bool on);
    void reset();

private:
    irr::video::IVideoDriver* driver_;
    irr::core::plane3df planes_[kPlanes];
    bool enabled_[kPlanes] = {};
};

} // namespace kelvane
