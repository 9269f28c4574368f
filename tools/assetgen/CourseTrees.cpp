#include "assetgen/CourseTrees.h"

#include "assetgen/Noise.h"
#include "assetgen/TreeContent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace kelvane::assetgen {

using namespace irr;

namespace {

constexpr float kSpacing = 40.0f;  // between the trunks of neighbours
constexpr int kMaxTrees = 90;

float distanceToPath(const std::vector<Point>& dense, float x, float z) {
    float best = std::numeric_limits<float>::max();
    for (const Point& p : dense) best = std::min(best, (p.x - x) * (p.x - x) + (p.y - z) * (p.y - z));
    return std::sqrt(best);
}

// Which tree grows where: willows at the water's edge, pines on the heights
// and on alpine courses, aspens and oaks in between.
int designFor(const CourseDesign& d, float height, float pick) {
    if (height < 9.0f && pick < 0.7f) return 3;
    const bool alpine = d.snowLine > 0;
    if (height > 45.0f || alpine) return pick < (alpine ? 0.75f : 0.6f) ? 2 : (pick < 0.9f ? 0 : 1);
    return pick < 0.45f ? 1 : (pick < 0.85f ? 0 : 2);
}

} // namespace

std::vector<PlacedTree> placeTrees(const CourseDesign& d, const HeightField& field, const std::vector<Point>& dense) {
    std::vector<PlacedTree> trees;
    const float cell = 34.0f;
    const int cells = static_cast<int>(field.extent() / cell);
    for (int j = 0; j < cells && static_cast<int>(trees.size()) < kMaxTrees * 4; ++j)
        for (int i = 0; i < cells; ++i) {
            const std::uint32_t seed = d.seed * 7919u + 31u;
            const float x = field.minX() + (i + latticeValue(i, j, 0, seed)) * cell;
            const float z = field.minZ() + (j + latticeValue(i, j, 1, seed)) * cell;
            const float shore = distanceToPath(dense, x, z) - d.channel;
            // From the top of the beach to a few hundred units inland, so
            // every tree is seen from the race, with fewer farther out.
            if (shore < d.beach * 0.45f || shore > d.beach + 420.0f) continue;
            const float keep = 1.0f - 0.7f * clamp01((shore - d.beach) / 420.0f);
            if (latticeValue(i, j, 2, seed) > keep * 0.5f) continue;
            // Standing on the lowest ground under its trunk, never in the water.
            float ground = std::numeric_limits<float>::max();
            for (int k = 0; k < 8; ++k) {
                const float a = 6.2831853f * k / 8;
                ground = std::min(ground, field.heightAt(x + 6.0f * std::cos(a), z + 6.0f * std::sin(a)));
            }
            ground = std::min(ground, field.heightAt(x, z));
            if (ground < 4.0f || field.normalAt(x, z).y < 0.8f) continue;
            PlacedTree t;
            t.design = designFor(d, ground, latticeValue(i, j, 3, seed));
            t.seed = treeSeed(t.design, static_cast<int>(latticeValue(i, j, 4, seed) * kTreeSeedCount) % kTreeSeedCount);
            t.x = x;
            t.z = z;
            t.y = ground - 1.5f;
            t.turn = latticeValue(i, j, 5, seed) * 360.0f;
            trees.push_back(t);
        }
    // Thinned to the spacing, nearest the water first.
    std::vector<PlacedTree> kept;
    for (const PlacedTree& t : trees) {
        bool clear = true;
        for (const PlacedTree& k : kept)
            if ((k.x - t.x) * (k.x - t.x) + (k.z - t.z) * (k.z - t.z) < kSpacing * kSpacing) clear = false;
        if (clear) kept.push_back(t);
        if (static_cast<int>(kept.size()) >= kMaxTrees) break;
    }
    return kept;
}

std::vector<SceneNodeText> treeNodes(SceneText& scene, const std::vector<PlacedTree>& trees) {
    std::vector<SceneNodeText> nodes;
    for (const PlacedTree& t : trees) {
        SceneNodeText node = scene.customNode(std::string("tovrinTreeSceneNode_") + treeDesignName(t.design));
        setAttribute(node.attributes, "Name", "tree");
        setAttribute(node.attributes, "Position", vectorText(t.x, t.y, t.z));
        setAttribute(node.attributes, "Rotation", vectorText(0, t.turn, 0));
        addAttribute(node.attributes, "int", "Seed", std::to_string(t.seed));
        addAttribute(node.attributes, "bool", "Billboard Only", "false");

        video::SMaterial barkLook;
        barkLook.Lighting = true;
        barkLook.FogEnable = true;
        video::SMaterial billboardLook;
        billboardLook.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
        billboardLook.Lighting = false;
        billboardLook.BackfaceCulling = false;
        billboardLook.FogEnable = true;
        video::SMaterial leafLook;
        leafLook.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF;
        leafLook.Lighting = false;
        leafLook.BackfaceCulling = false;
        leafLook.FogEnable = true;
        leafLook.setFlag(video::EMF_ANISOTROPIC_FILTER, true);
        leafLook.setFlag(video::EMF_BILINEAR_FILTER, false);
        node.materials.push_back(scene.material(barkLook, {treeBarkPicture(t.design)}));
        node.materials.push_back(scene.material(billboardLook, {treeBillboardPicture(t.design, t.seed)}));
        node.materials.push_back(scene.material(leafLook, {treeLeafPicture(t.design)}));
        nodes.push_back(node);
    }
    return nodes;
}

} // namespace kelvane::assetgen
