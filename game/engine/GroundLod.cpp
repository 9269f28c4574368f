/*
 * Draws a course's terrain as square tiles, each at full or half resolution. After a load the
 * module hands the ground node to add, which checks the mesh, builds the coarse one and has cut
 * sort both into index lists per tile, with skirts made in advance. Each draw then takes two steps
 * that share detail_: chooseDetail sets a level per tile, and drawChosen joins the chosen lists.
 * Vertices stay fixed after the cut; only the index arrays change. Transform and materials come
 * from the ground node at each draw.
 */
#include "game/engine/GroundLod.h"

#include "game/core/Log.h"
#include "game/engine/CoarseGround.h"
#include "game/engine/SceneHelpers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace kelvane {

using namespace irr;

namespace {

// The distance from a point to the nearest point of a box (0 inside it).
float distanceToBox(const core::vector3df& p, const core::aabbox3df& box)
{
    const core::vector3df nearest(core::clamp(p.X, box.MinEdge.X, box.MaxEdge.X),
                                  core::clamp(p.Y, box.MinEdge.Y, box.MaxEdge.Y),
                                  core::clamp(p.Z, box.MinEdge.Z, box.MaxEdge.Z));
    return p.getDistanceFrom(nearest);
}

// cutBuffer reads vertices as S3DVertex and indices as u16, so another layout in one buffer rules
// out the whole mesh. A mesh without buffers fails too.
bool standardMesh(const scene::IMesh& mesh)
{
    for (u32 i = 0; i < mesh.getMeshBufferCount(); ++i) {
        const scene::IMeshBuffer* b = mesh.getMeshBuffer(i);
        if (b->getVertexType() != video::EVT_STANDARD || b->getIndexType() != video::EIT_16BIT) return false;
    }
    return mesh.getMeshBufferCount() > 0;
}

} // namespace

GroundLodSceneNode* GroundLodSceneNode::add(scene::ISceneNode* ground, scene::ISceneManager* smgr, float farDistance)
{
    if (!ground || !smgr) return nullptr;
    if (ground->getType() != scene::ESNT_OCTREE && ground->getType() != scene::ESNT_MESH) return nullptr;
    const scene::IMesh* fine = static_cast<scene::IMeshSceneNode*>(ground)->getMesh();
    // Buffer m is later drawn with the ground's material m, so the counts must match.
    if (!fine || !standardMesh(*fine) || fine->getMeshBufferCount() != ground->getMaterialCount()) return nullptr;
    scene::SMesh* coarse = coarseGroundMesh(*fine);
    if (!coarse) return nullptr;
    auto* node = new GroundLodSceneNode(ground, smgr, farDistance);
    const bool cut = node->cut(*fine, *coarse);
    coarse->drop();
    if (!cut) {
        // The scene root holds one reference from the constructor and new gave another; both must
        // go for the node to be freed.
        node->remove();
        node->drop();
        return nullptr;
    }
    // Hidden only after a successful cut, so that a failure leaves the ground drawing itself. The
    // drop below gives up the reference from new; the scene root's keeps the node alive, and the
    // caller only borrows it.
    ground->setVisible(false);
    node->drop();
    return node;
}

GroundLodSceneNode::GroundLodSceneNode(scene::ISceneNode* ground, scene::ISceneManager* smgr, float farDistance)
    : scene::ISceneNode(smgr->getRootSceneNode(), smgr, -1), ground_(ground), farDistance_(farDistance)
{
    ground_->grab();
    // Culling is done per tile in chooseDetail, not for the node as a whole.
    setAutomaticCulling(scene::EAC_OFF);
}

GroundLodSceneNode::~GroundLodSceneNode()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    for (auto* list : {&fineBuffers_, &coarseBuffers_})
        for (scene::SMeshBuffer* b : *list) {
            // Made for this course alone: the buffer objects go with it.
            if (driver) driver->removeHardwareBuffer(b);
            b->drop();
        }
    ground_->drop();
}

bool GroundLodSceneNode::cut(const scene::IMesh& fine, const scene::IMesh& coarse)
{
    const core::aabbox3df box = fine.getBoundingBox();
    float step = 0.f;
    for (u32 i = 0; i < fine.getMeshBufferCount() && step <= 0.f; ++i) step = groundGridStep(*fine.getMeshBuffer(i));
    if (step <= 0.f) return false;
    // Example: a step of 10 gives tiles 160 wide and skirts 20 deep. An extent of 1600.01 still
    // gives 10 tiles, since 10.00006 less 0.001 rounds up to 10.
    tileSize_ = step * kTileSquares;
    // Deep enough for the steepest slope over one coarse square.
    skirtDepth_ = 2.f * step;
    // (A ground of whole tiles gets no empty row from the float's last bit.)
    tilesX_ = std::max(1, static_cast<int>(std::ceil(box.getExtent().X / tileSize_ - 1e-3f)));
    tilesZ_ = std::max(1, static_cast<int>(std::ceil(box.getExtent().Z / tileSize_ - 1e-3f)));
    box_ = box;
    tiles_.assign(static_cast<std::size_t>(tilesX_ * tilesZ_), Tile{});
    const u32 materials = fine.getMeshBufferCount();
    for (int z = 0; z < tilesZ_; ++z)
        for (int x = 0; x < tilesX_; ++x) {
            Tile& t = tiles_[static_cast<std::size_t>(z * tilesX_ + x)];
            t.fine.resize(materials);
            t.coarse.resize(materials);
            for (int side = 0; side < 4; ++side) {
                t.fineSkirt[side].resize(materials);
                t.coarseSkirt[side].resize(materials);
            }
            // Same side order as the skirts: -x, +x, -z, +z. In a 3 by 3 grid, tile 1 gets the
            // neighbours 0, 2, none and 4; none stays -1 and marks the outer border.
            const int nx[4] = {x - 1, x + 1, x, x};
            const int nz[4] = {z, z, z - 1, z + 1};
            for (int side = 0; side < 4; ++side)
                if (nx[side] >= 0 && nx[side] < tilesX_ && nz[side] >= 0 && nz[side] < tilesZ_)
                    t.neighbour[side] = nz[side] * tilesX_ + nx[side];
            // The height is a placeholder: cutBuffer uses only X and Z of this box, and the real
            // range is filled in after it. A tile without triangles keeps the flat one.
            t.box.reset(box.MinEdge.X + x * tileSize_, box.MinEdge.Y, box.MinEdge.Z + z * tileSize_);
            t.box.addInternalPoint(box.MinEdge.X + (x + 1) * tileSize_, box.MinEdge.Y, box.MinEdge.Z + (z + 1) * tileSize_);
        }
    for (u32 m = 0; m < materials; ++m) {
        fineBuffers_.push_back(new scene::SMeshBuffer());
        coarseBuffers_.push_back(new scene::SMeshBuffer());
        cutBuffer(m, *fine.getMeshBuffer(m), false);
        cutBuffer(m, *coarse.getMeshBuffer(m), true);
        for (scene::SMeshBuffer* b : {fineBuffers_[m], coarseBuffers_[m]}) {
            // Checked after the cut because skirts add two vertices per border edge. Past this
            // limit the u16 indices made in cutBuffer may have wrapped, so the whole node is given
            // up.
            if (b->Vertices.size() > 65535) return false;
            b->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_VERTEX);
            // drawChosen rewrites the indices for each draw, so they are sent from memory while
            // the vertices stay in a buffer object.
            b->setHardwareMappingHint(scene::EHM_NEVER, scene::EBT_INDEX);
            b->recalculateBoundingBox();
        }
    }
    // The tiles' boxes in height: what their triangles reach, skirts included.
    for (Tile& t : tiles_) {
        bool first = true;
        for (u32 m = 0; m < materials; ++m)
            for (const std::vector<u16>* list : {&t.fine[m], &t.coarse[m]}) {
                const auto& vertices = (list == &t.fine[m] ? fineBuffers_ : coarseBuffers_)[m]->Vertices;
                for (u16 i : *list) {
                    const float y = vertices[i].Pos.Y;
                    if (first) t.box.MinEdge.Y = t.box.MaxEdge.Y = y;
                    t.box.MinEdge.Y = std::min(t.box.MinEdge.Y, y);
                    t.box.MaxEdge.Y = std::max(t.box.MaxEdge.Y, y);
                    first = false;
                }
            }
        t.box.MinEdge.Y -= skirtDepth_;
    }
    detail_.assign(tiles_.size(), Detail::Fine);
    return true;
}

void GroundLodSceneNode::cutBuffer(u32 material, const scene::IMeshBuffer& source, bool coarse)
{
    scene::SMeshBuffer* target = (coarse ? coarseBuffers_ : fineBuffers_)[material];
    const auto* vertices = static_cast<const video::S3DVertex*>(source.getVertices());
    // Copied in order, so the source's indices stay valid; skirt vertices are appended behind
    // them.
    for (u32 i = 0; i < source.getVertexCount(); ++i) target->Vertices.push_back(vertices[i]);
    const u16* indices = source.getIndices();
    const core::vector3df origin = box_.MinEdge;
    auto tileOf = [&](const core::vector3df& p) {
        // Example: origin -800 and tile size 160 put X = -500 at 300 / 160 = 1.875, so column 1.
        // The clamp keeps a point on or past the far edge in the last tile.
        const int x = core::clamp(static_cast<int>(std::floor((p.X - origin.X) / tileSize_)), 0, tilesX_ - 1);
        const int z = core::clamp(static_cast<int>(std::floor((p.Z - origin.Z) / tileSize_)), 0, tilesZ_ - 1);
        return z * tilesX_ + x;
    };
    // Each tile's triangles, and the edges that only one of its triangles
    // has: its border, in the triangles' winding.
    std::vector<std::map<std::pair<u16, u16>, int>> edges(tiles_.size());
    for (u32 t = 0; t + 2 < source.getIndexCount(); t += 3) {
        const u16 a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // The centre puts each triangle in exactly one tile, so none is split or drawn twice.
        const core::vector3df centre = (vertices[a].Pos + vertices[b].Pos + vertices[c].Pos) / 3.f;
        const int tile = tileOf(centre);
        auto& list = coarse ? tiles_[static_cast<std::size_t>(tile)].coarse[material]
                            : tiles_[static_cast<std::size_t>(tile)].fine[material];
        for (u16 i : {a, b, c}) list.push_back(i);
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
            auto& tileEdges = edges[static_cast<std::size_t>(tile)];
            // Two triangles wound alike run their shared edge in opposite directions, so it
            // cancels out. With triangles 0 1 2 and 2 1 3, the edge 2-1 erases 1-2, leaving 0-1,
            // 2-0, 1-3 and 3-2 as the border.
            const auto reverse = tileEdges.find({q, p});
            if (reverse != tileEdges.end()) tileEdges.erase(reverse);
            else ++tileEdges[{p, q}];
        }
    }
    for (std::size_t tile = 0; tile < tiles_.size(); ++tile) {
        Tile& t = tiles_[tile];
        const core::vector3df centre = t.box.getCenter();
        for (const auto& [edge, count] : edges[tile]) {
            (void)count;
            const video::S3DVertex& p = target->Vertices[edge.first];
            const video::S3DVertex& q = target->Vertices[edge.second];
            const core::vector3df middle = (p.Pos + q.Pos) / 2.f;
            const float dx = middle.X - centre.X, dz = middle.Z - centre.Z;
            // The larger offset from the tile's centre picks the side: dx = -80 with dz = 30 gives
            // 0, the -x side. A tie goes to x.
            const int side = std::fabs(dx) >= std::fabs(dz) ? (dx < 0 ? 0 : 1) : (dz < 0 ? 2 : 3);
            auto& list = coarse ? t.coarseSkirt[side][material] : t.fineSkirt[side][material];
            // Both faces: the gap is looked through from either tile.
            const u16 base = static_cast<u16>(target->Vertices.size());
            video::S3DVertex pLow = p, qLow = q;
            pLow.Pos.Y -= skirtDepth_;
            qLow.Pos.Y -= skirtDepth_;
            target->Vertices.push_back(pLow);
            target->Vertices.push_back(qLow);
            const u16 low[2] = {base, static_cast<u16>(base + 1)};
            // Two triangles fill the strip between the edge and its lowered copy, then the same
            // two follow with reversed winding, so that back-face culling still leaves one pair
            // from either side.
            for (u16 i : {edge.second, edge.first, low[0], low[0], low[1], edge.second, edge.first, edge.second,
                          low[0], low[1], low[0], edge.second})
                list.push_back(i);
        }
    }
}

void GroundLodSceneNode::chooseDetail(const core::vector3df& camera, const scene::SViewFrustum& frustum, Detail forced)
{
    const core::matrix4& toWorld = ground_->getAbsoluteTransformation();
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        core::aabbox3df box = tiles_[i].box;
        toWorld.transformBoxEx(box);
        Detail d = Detail::Hidden;
        bool outside = false;
        // The frustum's planes face outwards, so a box wholly in front of one is out of view. A
        // box near a corner can pass every plane though unseen; it is then just drawn for nothing.
        for (int p = 0; p < scene::SViewFrustum::VF_PLANE_COUNT && !outside; ++p)
            outside = box.classifyPlaneRelation(frustum.planes[p]) == core::ISREL3D_FRONT;
        // The order sets the priority: full detail wins over `forced`, so renderCoarse draws fine
        // tiles too while it is on. By distance, a tile at exactly farDistance_ is already coarse.
        if (outside) d = Detail::Hidden;
        else if (fullDetail_) d = Detail::Fine;
        else if (forced != Detail::Hidden) d = forced;
        else d = distanceToBox(camera, box) < farDistance_ ? Detail::Fine : Detail::Coarse;
        detail_[i] = d;
    }
}

void GroundLodSceneNode::OnRegisterSceneNode()
{
    if (IsVisible) SceneManager->registerNodeForRendering(this, scene::ESNRP_SOLID);
    ISceneNode::OnRegisterSceneNode();
}

void GroundLodSceneNode::render()
{
    scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (!camera || !driver) return;
    // Chosen anew for each draw, since detail_ may still hold the choice made by renderCoarse or
    // for another camera.
    chooseDetail(camera->getAbsolutePosition(), *camera->getViewFrustum());
    drawChosen();
}

void GroundLodSceneNode::renderCoarse()
{
    scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!camera) return;
    chooseDetail(camera->getAbsolutePosition(), *camera->getViewFrustum(), Detail::Coarse);
    drawChosen();
}

void GroundLodSceneNode::drawChosen()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (!driver) return;
    driver->setTransform(video::ETS_WORLD, ground_->getAbsoluteTransformation());
    for (u32 m = 0; m < fineBuffers_.size(); ++m) {
        scene::SMeshBuffer* fine = fineBuffers_[m];
        scene::SMeshBuffer* coarse = coarseBuffers_[m];
        fine->Indices.set_used(0);
        coarse->Indices.set_used(0);
        for (std::size_t i = 0; i < tiles_.size(); ++i) {
            const Tile& t = tiles_[i];
            const Detail d = detail_[i];
            if (d == Detail::Hidden) continue;
            scene::SMeshBuffer* target = d == Detail::Fine ? fine : coarse;
            const std::vector<u16>& own = d == Detail::Fine ? t.fine[m] : t.coarse[m];
            for (u16 index : own) target->Indices.push_back(index);
            for (int side = 0; side < 4; ++side) {
                const int n = t.neighbour[side];
                // Only a visible neighbour at the other detail needs a skirt. The test works from
                // both sides: with tile 4 fine and tile 5 on its +x side coarse, tile 4 adds its
                // +x skirt and tile 5 its -x skirt.
                if (n < 0 || detail_[static_cast<std::size_t>(n)] == Detail::Hidden ||
                    detail_[static_cast<std::size_t>(n)] == d)
                    continue;
                for (u16 index : d == Detail::Fine ? t.fineSkirt[side][m] : t.coarseSkirt[side][m])
                    target->Indices.push_back(index);
            }
        }
        driver->setMaterial(ground_->getMaterial(m));
        if (fine->Indices.size() > 0) driver->drawMeshBuffer(fine);
        if (coarse->Indices.size() > 0) driver->drawMeshBuffer(coarse);
    }
}

void GroundLodModule::afterLoad()
{
    node_ = nullptr;
    if (!smgr_) return;
    NodeList grounds;
    findNodesByName("terrain", grounds, smgr_->getRootSceneNode());
    if (grounds.empty()) return;
    node_ = GroundLodSceneNode::add(grounds.front(), smgr_);
    if (!node_) {
        logPrint("Ground: drawn whole (its mesh cannot be cut into tiles).\n");
        return;
    }
    // The node is new with each course, so the setting the module remembers is passed on here.
    node_->setFullDetail(fullDetail_);
    logPrint("Ground: %d tiles, at half the resolution from %.0f units on.\n", static_cast<int>(node_->tileDetail().size()),
             static_cast<double>(GroundLodSceneNode::kFarDistance));
}

void GroundLodModule::setFullDetail(bool full)
{
    // Kept even while there is no node; afterLoad applies it to the next one.
    fullDetail_ = full;
    if (node_) node_->setFullDetail(full);
}

} // namespace kelvane
