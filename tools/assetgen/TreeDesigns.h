#pragma once
// The game's four tree designs, in the order of the tree node types:
// Aspen, Oak, Pine, Willow. Each is the text of "trees/<Name>.xml".

namespace kelvane::assetgen {

constexpr int kTreeDesignCount = 4;
const char* treeDesignXml(int index);

} // namespace kelvane::assetgen
