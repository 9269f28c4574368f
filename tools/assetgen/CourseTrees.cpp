/*
 * Scatters candidate trees over a jittered grid, drops those outside the shore band or on unfit
 * ground, then thins the rest to a spacing and a cap. The random draws come from latticeValue with
 * a seed made from the course's own, so nothing is remembered between calls. placeTrees decides
 * where and what grows; treeNodes then writes one scene node for each tree, and the design and
 * seed chosen in the first step name the pictures used in the second.
 */
#include "tools/assetgen/CourseTrees.h"

#include "tools/assetgen/Noise.h"
#include "tools/assetgen/TreeContent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace kelvane::assetgen {

using namespace irr;

namespace {

constexpr float kSpacing = 40.0f;  // between the trunks of neighbours
constexpr int kMaxTrees = 100;

// Measures to the nearest sample, not to the line between samples, so the result is only as fine
// as the sampling of the path. A Point's y holds world z here. With an empty path the distance is
// huge, and placeTrees then rejects every cell.
float distanceToPath(const std::vector<Point>& dense, float x, float z) {
    float best = std::numeric_limits<float>::max();
    for (const Point& p : dense) best = std::min(best, (p.x - x) * (p.x - x) + (p.y - z) * (p.y - z));
    return std::sqrt(best);
}

// Which tree grows where: willows at the water's edge, pines on the heights
// and on alpine courses, aspens and oaks in between.
int designFor(const CourseDesign& d, float height, float pick) {
    // A pick of 0.7 or more falls through unchanged to the rules below. Without snow, 0.8 then
    // gives an Aspen and 0.9 a Pine, so an Oak never stands this low there.
    if (height < 9.0f && pick < 0.7f) return 3;
    const bool alpine = d.snowLine > 0;
    if (height > 45.0f || alpine) return pick < (alpine ? 0.75f : 0.6f) ? 2 : (pick < 0.9f ? 0 : 1);
    return pick < 0.45f ? 1 : (pick < 0.85f ? 0 : 2);
}

} // namespace

std::vector<PlacedTree> placeTrees(const CourseDesign& d, const HeightField& field, const std::vector<Point>& dense) {
    std::vector<PlacedTree> trees;
    const float cell = 34.0f;
    // Truncation leaves a strip narrower than one cell bare along the far edges: an extent of 1000
    // gives 29 cells, or 986 units.
    const int cells = static_cast<int>(field.extent() / cell);
    std::vector<float> order;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const std::uint32_t seed = d.seed * 7919u + 31u;
            const float x = field.minX() + (i + latticeValue(i, j, 0, seed)) * cell;
            const float z = field.minZ() + (j + latticeValue(i, j, 1, seed)) * cell;
            // Negative inside the channel, so cells over the racing water fail the next test.
            const float shore = distanceToPath(dense, x, z) - d.channel;
            // From the top of the beach to a few hundred units inland, so
            // every tree is seen from the race, with fewer farther out.
            if (shore < d.beach * 0.45f || shore > d.beach + 420.0f) continue;
            // Runs from 1 down to 0.3 across the band. With a beach of 60 and a shore of 270 it is
            // 0.65, and a draw above 0.325 drops the cell.
            const float keep = 1.0f - 0.7f * clamp01((shore - d.beach) / 420.0f);
            if (latticeValue(i, j, 2, seed) > keep * 0.5f) continue;
            // Standing on the lowest ground under its trunk, never in the water.
            float ground = std::numeric_limits<float>::max();
            for (int k = 0; k < 8; ++k) {
                const float a = 6.2831853f * k / 8;
                ground = std::min(ground, field.surfaceAt(x + 6.0f * std::cos(a), z + 6.0f * std::sin(a)));
            }
            ground = std::min(ground, field.surfaceAt(x, z));
            // For a unit normal, y below 0.8 is a slope steeper than about 37 degrees.
            if (ground < 4.0f || field.normalAt(x, z).y < 0.8f) continue;
            PlacedTree t;
            t.design = designFor(d, ground, latticeValue(i, j, 3, seed));
            // The remainder brings a draw of exactly 1 back to index 0.
            t.seed = treeSeed(t.design, static_cast<int>(latticeValue(i, j, 4, seed) * kTreeSeedCount) % kTreeSeedCount);
            t.x = x;
            t.z = z;
            t.y = ground - 1.5f;
            t.turn = latticeValue(i, j, 5, seed) * 360.0f;
            trees.push_back(t);
            // Has to grow in step with trees, since one index reads both below.
            order.push_back(latticeValue(i, j, 6, seed));
        }
    // Thinned to the spacing in an order of their own, so that the trees
    // spread around the whole lake.
    std::vector<std::size_t> byOrder(trees.size());
    for (std::size_t k = 0; k < byOrder.size(); ++k) byOrder[k] = k;
    std::sort(byOrder.begin(), byOrder.end(), [&](std::size_t a, std::size_t b) { return order[a] < order[b]; });
    std::vector<PlacedTree> kept;
    // Greedy: a tree stays if no tree kept before it is nearer than kSpacing. The grid was scanned
    // row by row from the lowest z, so in that order the cap could be reached before the far shore
    // had its turn.
    for (std::size_t k : byOrder) {
        const PlacedTree& t = trees[k];
        bool clear = true;
        for (const PlacedTree& other : kept)
            if ((other.x - t.x) * (other.x - t.x) + (other.z - t.z) * (other.z - t.z) < kSpacing * kSpacing) clear = false;
        if (clear) kept.push_back(t);
        if (static_cast<int>(kept.size()) >= kMaxTrees) break;
    }
    return kept;
}

std::vector<SceneNodeText> treeNodes(SceneText& scene, const std::vector<PlacedTree>& trees, const std::string& sky) {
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
        node.materials.push_back(scene.material(billboardLook, {treeBillboardPicture(t.design, t.seed, sky)}));
        node.materials.push_back(scene.material(leafLook, {treeLeafPicture(t.design)}));
        nodes.push_back(node);
    }
    return nodes;
}

} // namespace kelvane::assetgen
