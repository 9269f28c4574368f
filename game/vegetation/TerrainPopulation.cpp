#include "vegetation/TerrainPopulation.h"

#include "core/Log.h"
#include "engine/SceneHelpers.h"
#include "settings/SettingsKeys.h"
#include "vegetation/CGrassPatchSceneNode.h"

#include <algorithm>

namespace kelvane {

using namespace irr;

namespace {
constexpr float kWaterHeight = 0.0f;
constexpr s32 kPolygonsPerOctreeNode = 32;
} // namespace

TerrainPopulation::TerrainPopulation(scene::ISceneManager* smgr, const SettingsFile& course) : smgr_(smgr)
{
    NodeList found;
    findNodesByName("terrain", found, smgr_->getRootSceneNode());
    if (found.empty()) return;
    scene::ISceneNode* ground = found.front();
    box_ = ground->getTransformedBoundingBox();
    findSelector(ground);
    if (selector_ && graphicsQuality().foliage == 2) addGrass(course);
}

TerrainPopulation::~TerrainPopulation()
{
    if (selector_) selector_->drop();
}

void TerrainPopulation::findSelector(scene::ISceneNode* ground)
{
    if (scene::ITriangleSelector* own = ground->getTriangleSelector()) {
        selector_ = own;
        selector_->grab();
        return;
    }
    if (ground->getType() == scene::ESNT_OCTREE) {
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

float TerrainPopulation::getTerrainHeight(float x, float z) const
{
    float result = kWaterHeight;
    if (!selector_) return result;
    // The engine's octree selector writes every triangle of each octree box
    // the query meets, whatever size it is told, so the array holds them all.
    found_.resize(static_cast<std::size_t>(std::max<s32>(selector_->getTriangleCount(), 1)));
    s32 count = 0;
    selector_->getTriangles(found_.data(), static_cast<s32>(found_.size()), count,
                            core::aabbox3df(x, -10000, z, x, 10000, z));
    for (s32 i = 0; i < count && i < static_cast<s32>(found_.size()); ++i) {
        core::vector3df hit;
        if (found_[static_cast<std::size_t>(i)].getIntersectionWithLine(core::vector3df(x, 0, z), core::vector3df(0, 1, 0), hit) &&
            hit.Y > result)
            result = hit.Y;
    }
    return result;
}

} // namespace kelvane
