#pragma once
// The course's ground in the frame's own view, its far parts at half the
// resolution: the ground's mesh cut into square tiles, each drawn from its
// own triangles near the camera and from the coarse ground's (CoarseGround)
// beyond `farDistance`. Both sets live in buffer objects; each frame only
// the lists of the visible tiles' indices go to the driver, one draw per
// material and detail. Where a fine tile meets a coarse one, both hang a
// short skirt under that side, so that no gap opens in the ground there.
//
// The ground node itself is hidden while this node draws for it (it keeps
// its mesh, materials, bounding box and triangle selector, which the water,
// the population and the course's materials use); the materials are read
// from it at every draw.

#include "game/core/CourseModule.h"
#include "game/core/FourCC.h"

#include <irrlicht.h>

#include <vector>

namespace kelvane {

constexpr irr::scene::ESCENE_NODE_TYPE kGroundLodType = static_cast<irr::scene::ESCENE_NODE_TYPE>(fourCC("glod"));

class GroundLodSceneNode : public irr::scene::ISceneNode {
public:
    enum class Detail { Hidden, Fine, Coarse };

    // The node to add for `ground` (an octree or mesh node) under the scene
    // root, or nullptr when its mesh cannot be cut (no grid, more vertices
    // than 16-bit indices reach, another vertex type); the scene holds it.
    static GroundLodSceneNode* add(irr::scene::ISceneNode* ground, irr::scene::ISceneManager* smgr,
                                   float farDistance = kFarDistance);
    ~GroundLodSceneNode() override;

    // Where the tiles turn coarse, in world units from the camera to the
    // nearest point of the tile's box.
    static constexpr float kFarDistance = 900.f;
    // A tile's side in grid squares (even, so that it holds whole coarse squares).
    static constexpr int kTileSquares = 16;

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    irr::u32 getMaterialCount() const override { return ground_->getMaterialCount(); }
    irr::video::SMaterial& getMaterial(irr::u32 i) override { return ground_->getMaterial(i); }
    irr::scene::ESCENE_NODE_TYPE getType() const override { return kGroundLodType; }

    // Picks each tile's detail for a camera (render does, for the active
    // one): `forced` for every tile in view, or (Hidden) by distance.
    void chooseDetail(const irr::core::vector3df& camera, const irr::scene::SViewFrustum& frustum,
                      Detail forced = Detail::Hidden);
    // The tiles the active camera sees, all of them coarse (fine in the full
    // picture): the ground of the water's small images.
    void renderCoarse();
    const std::vector<Detail>& tileDetail() const { return detail_; }
    // true: every tile at its own triangles (the still frames' full picture).
    void setFullDetail(bool full) { fullDetail_ = full; }
    irr::scene::ISceneNode* ground() const { return ground_; }

private:
    struct Tile {
        irr::core::aabbox3df box;  // the ground's space
        // Per material: the tile's triangles in the fine and the coarse
        // buffer, and per side (-x, +x, -z, +z) its skirts in each.
        std::vector<std::vector<irr::u16>> fine, coarse;
        std::vector<std::vector<irr::u16>> fineSkirt[4], coarseSkirt[4];
        int neighbour[4] = {-1, -1, -1, -1};
    };
    void cutBuffer(irr::u32 material, const irr::scene::IMeshBuffer& source, bool coarse);
    GroundLodSceneNode(irr::scene::ISceneNode* ground, irr::scene::ISceneManager* smgr, float farDistance);
    bool cut(const irr::scene::IMesh& fine, const irr::scene::IMesh& coarse);
    void drawChosen();

    irr::scene::ISceneNode* ground_;  // held
    float farDistance_;
    bool fullDetail_ = false;
    irr::core::aabbox3df box_;
    std::vector<Tile> tiles_;
    int tilesX_ = 0, tilesZ_ = 0;
    float tileSize_ = 0.f;
    float skirtDepth_ = 0.f;
    std::vector<Detail> detail_;
    // Per material: the vertices (static) and this frame's indices.
    std::vector<irr::scene::SMeshBuffer*> fineBuffers_, coarseBuffers_;
};

// Gives each course's ground (the node named "terrain") its stand-in after
// the load; a ground it cannot cut draws itself as before.
class GroundLodModule : public CourseModule {
public:
    explicit GroundLodModule(irr::scene::ISceneManager* smgr) : smgr_(smgr) {}
    const char* name() const override { return "ground detail"; }
    // The scene's clearing takes the node with it.
    void beforeLoad() override { node_ = nullptr; }
    void afterLoad() override;
    void endOfRun() override { node_ = nullptr; }

    void setFullDetail(bool full);
    GroundLodSceneNode* node() const { return node_; }

private:
    irr::scene::ISceneManager* smgr_;
    GroundLodSceneNode* node_ = nullptr;
    bool fullDetail_ = false;
};

} // namespace kelvane
