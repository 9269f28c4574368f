/*
 * Finds a course's ground, answers height queries on it and plants grass over it. The constructor
 * runs the steps in a fixed order: get a triangle selector, sort its triangles into a grid, then
 * create the grass patches, which are given this object. If no ground or selector is found, the
 * later steps are skipped and every height query returns the water height.
 */
#include "game/vegetation/TerrainPopulation.h"

#include "game/core/Log.h"
#include "game/engine/SceneHelpers.h"
#include "settings/SettingsKeys.h"
#include "game/vegetation/CGrassPatchSceneNode.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

using namespace irr;

namespace {
constexpr float kWaterHeight = 0.0f;
constexpr s32 kPolygonsPerOctreeNode = 32;
} // namespace

TerrainPopulation::TerrainPopulation(scene::ISceneManager* smgr, const SettingsFile& course, FoliageLevel foliage)
    : smgr_(smgr)
{
    NodeList found;
    findNodesByName("terrain", found, smgr_->getRootSceneNode());
    if (found.empty()) return;
    scene::ISceneNode* ground = found.front();
    box_ = ground->getTransformedBoundingBox();
    findSelector(ground);
    // The grid comes before the grass, because a height asked for while it is empty would be the
    // water height everywhere.
    if (selector_) indexGround();
    if (selector_ && foliage == kFoliageAll) addGrass(course);
}

TerrainPopulation::~TerrainPopulation()
{
    if (selector_) selector_->drop();
}

void TerrainPopulation::findSelector(scene::ISceneNode* ground)
{
    if (scene::ITriangleSelector* own = ground->getTriangleSelector()) {
        // The node owns this selector, so an extra reference is taken to match the drop in the
        // destructor.
        selector_ = own;
        selector_->grab();
        return;
    }
    if (ground->getType() == scene::ESNT_OCTREE) {
        // The octree's mesh is looked up by the name the node writes into its attributes. That
        // name is copied out before the attributes are dropped.
        io::IAttributes* attributes = smgr_->getFileSystem()->createEmptyAttributes(smgr_->getVideoDriver());
        ground->serializeAttributes(attributes);
        const core::stringc name = attributes->getAttributeAsString("Mesh");
        attributes->drop();
        scene::IAnimatedMesh* mesh = name.empty() ? nullptr : smgr_->getMesh(name);
        if (mesh && mesh->getFrameCount() > 0) {
            logPrint("Octree, mesh is %s\n", name.c_str());
            if (scene::IMesh* frame = mesh->getMesh(0, 255)) {
                selector_ = smgr_->createOctreeTriangleSelector(frame, ground, kPolygonsPerOctreeNode);
                ground->setTriangleSelector(selector_);
            }
        }
    } else if (ground->getType() == scene::ESNT_MESH) {
        scene::IMesh* mesh = static_cast<scene::IMeshSceneNode*>(ground)->getMesh();
        if (mesh) {
            selector_ = smgr_->createOctreeTriangleSelector(mesh, ground, kPolygonsPerOctreeNode);
            ground->setTriangleSelector(selector_);
        }
    }
}

void TerrainPopulation::addGrass(const SettingsFile& course)
{
    logPrint("Adding grass.\n");
    const core::vector3df extent = box_.getExtent();
    const float w = extent.X / kGrassGrid, d = extent.Z / kGrassGrid;
    video::ITexture* texture = smgr_->getVideoDriver()->getTexture(keys::grassTexture.read(course).c_str());
    for (int i = 0; i < kGrassGrid; ++i)
        for (int j = 0; j < kGrassGrid; ++j) {
            // A ground of 1000 x 500 gives patches of 100 x 50. Neighbours compute their shared
            // edge from the same index, so they meet without a gap.
            const GrassArea area{box_.MinEdge.X + i * w, box_.MinEdge.Z + j * d, box_.MinEdge.X + (i + 1) * w,
                                 box_.MinEdge.Z + (j + 1) * d};
            auto* patch = new CGrassPatchSceneNode(smgr_->getRootSceneNode(), *this, smgr_, area);
            video::SMaterial& m = patch->getMaterial(0);
            m.Lighting = false;
            m.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
            m.setTexture(0, texture);
            patch->drop();
        }
}

void TerrainPopulation::indexGround()
{
    // The engine's octree selector hands out every triangle of each octree
    // box a query meets (and writes past a short array), so a query along a
    // vertical line costs a thousand triangles on a large ground. The
    // selector's triangles are kept once in a grid over the ground instead,
    // each cell listing the triangles that reach into it.
    const s32 total = selector_->getTriangleCount();
    if (total <= 0) return;
    triangles_.resize(static_cast<std::size_t>(total));
    s32 count = 0;
    selector_->getTriangles(triangles_.data(), total, count);
    triangles_.resize(static_cast<std::size_t>(std::clamp(count, 0, total)));
    // The box starts at a real corner, since starting at the origin would stretch it for ground
    // lying elsewhere.
    gridBox_.reset(triangles_.empty() ? core::vector3df() : triangles_[0].pointA);
    for (const core::triangle3df& t : triangles_) {
        gridBox_.addInternalPoint(t.pointA);
        gridBox_.addInternalPoint(t.pointB);
        gridBox_.addInternalPoint(t.pointC);
    }
    // This aims at about two triangles per cell: 20000 triangles give 100 x 100 cells. The upper
    // limit is reached at 524288 triangles.
    grid_ = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(triangles_.size()) / 2)), 1, 512);
    cells_.assign(static_cast<std::size_t>(grid_) * grid_, {});
    const core::vector3df extent = gridBox_.getExtent();
    // A ground with no extent along an axis gets a factor of 0, which puts everything into cell 0
    // there.
    cellX_ = extent.X > 0 ? grid_ / extent.X : 0;
    cellZ_ = extent.Z > 0 ? grid_ / extent.Z : 0;
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        const core::triangle3df& t = triangles_[i];
        // Each triangle is listed in all cells its bounding rectangle touches. At 0.5 cells per
        // unit, one reaching from 3 to 9 along X goes into columns 1 to 4.
        const int x0 = cellOf(std::min({t.pointA.X, t.pointB.X, t.pointC.X}) - gridBox_.MinEdge.X, cellX_);
        const int x1 = cellOf(std::max({t.pointA.X, t.pointB.X, t.pointC.X}) - gridBox_.MinEdge.X, cellX_);
        const int z0 = cellOf(std::min({t.pointA.Z, t.pointB.Z, t.pointC.Z}) - gridBox_.MinEdge.Z, cellZ_);
        const int z1 = cellOf(std::max({t.pointA.Z, t.pointB.Z, t.pointC.Z}) - gridBox_.MinEdge.Z, cellZ_);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) cells_[static_cast<std::size_t>(z) * grid_ + x].push_back(static_cast<u32>(i));
    }
}

int TerrainPopulation::cellOf(float offset, float perUnit) const
{
    // A point exactly on the far edge computes to grid_, one past the end, and is pulled back into
    // the last cell.
    return std::clamp(static_cast<int>(offset * perUnit), 0, grid_ - 1);
}

float TerrainPopulation::getTerrainHeight(float x, float z) const
{
    float result = kWaterHeight;
    if (!selector_ || cells_.empty()) return result;
    // Written as a negated test so that a NaN coordinate is turned away too.
    if (!(x >= gridBox_.MinEdge.X && x <= gridBox_.MaxEdge.X && z >= gridBox_.MinEdge.Z && z <= gridBox_.MaxEdge.Z))
        return result;
    const std::vector<u32>& cell =
        cells_[static_cast<std::size_t>(cellOf(z - gridBox_.MinEdge.Z, cellZ_)) * grid_ + cellOf(x - gridBox_.MinEdge.X, cellX_)];
    for (u32 i : cell) {
        core::vector3df hit;
        // The line runs both up and down from height 0. Starting from the water height, only
        // higher hits replace the result.
        if (triangles_[i].getIntersectionWithLine(core::vector3df(x, 0, z), core::vector3df(0, 1, 0), hit) && hit.Y > result)
            result = hit.Y;
    }
    return result;
}

} // namespace kelvane
