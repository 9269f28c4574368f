#pragma once
// The trees of one course: tree nodes on its shores, in a band that the
// race sees from the water, standing on the ground.

#include "tools/assetgen/CourseDesign.h"
#include "tools/assetgen/CourseTerrain.h"
#include "tools/assetgen/SceneText.h"

#include <vector>

namespace kelvane::assetgen {

struct PlacedTree {
    int design = 0;  // 0 Aspen, 1 Oak, 2 Pine, 3 Willow
    int seed = 0;
    float x = 0, y = 0, z = 0;
    float turn = 0;  // degrees about the vertical
};

// The same course always gets the same trees.
std::vector<PlacedTree> placeTrees(const CourseDesign& design, const HeightField& field, const std::vector<Point>& dense);
std::vector<SceneNodeText> treeNodes(SceneText& scene, const std::vector<PlacedTree>& trees, const std::string& sky);

} // namespace kelvane::assetgen
