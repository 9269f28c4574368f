#pragma once
// Tree designs: a tree as a set of branch types, each with its length and
// thickness, the child branches it sprouts and the leaves it carries. Every
// quantity is a fixed value or a range that a seed turns into a number.
// Read from XML with expat; no engine.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kelvane {

struct ValueRangeF {
    bool fixed = true;
    float min = 0;  // the value when fixed
    float max = 0;
    static ValueRangeF of(float v) { return {true, v, v}; }
    static ValueRangeF between(float a, float b) { return {false, a, b}; }
};

struct ValueRangeI {
    bool fixed = true;
    std::int32_t min = 0;  // the value when fixed
    std::int32_t max = 0;
    static ValueRangeI of(std::int32_t v) { return {true, v, v}; }
    static ValueRangeI between(std::int32_t a, std::int32_t b) { return {false, a, b}; }
    // A fixed range holds exactly its value, any other min..max inclusive.
    bool holds(std::int32_t v) const { return fixed ? v == min : (min <= v && v <= max); }
};

struct TreeChildDesign {
    std::int32_t branchRef = -1;
    ValueRangeI relativeLevel = ValueRangeI::of(-1);
    ValueRangeI levelRange = ValueRangeI::between(0, 100);
    ValueRangeF position = ValueRangeF::between(0, 1);
    ValueRangeF lengthScale = ValueRangeF::of(0.6f);
    ValueRangeF radiusScale = ValueRangeF::of(1);
    ValueRangeF orientation = ValueRangeF::between(0, 360);
    ValueRangeF pitch = ValueRangeF::of(0);
    ValueRangeF gravity = ValueRangeF::of(0);
    ValueRangeI count = ValueRangeI::of(1);
};

struct TreeLeafDesign {
    ValueRangeI levelRange = ValueRangeI::between(0, 100);
    ValueRangeF width = ValueRangeF::of(10);
    ValueRangeF height = ValueRangeF::of(10);
    ValueRangeF scale = ValueRangeF::of(1);
    ValueRangeF position = ValueRangeF::of(1);
    ValueRangeF roll = ValueRangeF::between(0, 360);
    float axis[3] = {0, 0, 0};
    bool hasAxis = false;
    ValueRangeF anchor = ValueRangeF::of(0);
    ValueRangeI count = ValueRangeI::of(1);
    ValueRangeI red = ValueRangeI::of(255), green = ValueRangeI::of(255), blue = ValueRangeI::of(255),
                alpha = ValueRangeI::of(255);
};

struct TreeBranchDesign {
    std::int32_t id = -1;
    ValueRangeF length = ValueRangeF::of(10);
    ValueRangeF radius = ValueRangeF::of(5);
    ValueRangeF radiusEnd = ValueRangeF::of(0.5f);
    std::vector<TreeChildDesign> children;
    std::vector<TreeLeafDesign> leaves;
};

// More levels than this make no tree anyone could see; the bound keeps a
// design's recursion shallow.
constexpr std::int32_t kMaxTreeLevels = 32;
// Designs are small files; anything bigger is refused unread.
constexpr std::size_t kMaxTreeDesignBytes = 1024 * 1024;

struct TreeDesign {
    std::vector<TreeBranchDesign> branches;  // in file order
    std::int32_t rootId = -1;
    std::int32_t levels = 4;

    // The first branch type with that ID, or nullptr.
    const TreeBranchDesign* branch(std::int32_t id) const;
    void reindex();

private:
    std::unordered_map<std::int32_t, std::size_t> byId_;
};

// Reads one design document and appends its branch types to `design`
// (the root ID is reset to -1 first, then set by a `root` element). A
// document that is not well-formed XML, or larger than kMaxTreeDesignBytes,
// changes nothing and gives false.
bool readTreeDesign(const char* text, std::size_t size, TreeDesign& design);

} // namespace kelvane
