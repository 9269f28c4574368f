#pragma once
// Grows trees from a design: one mesh buffer with every branch as a
// cylinder, plus the leaf records the tree node turns into billboards. The
// same design, seed and detail always give the same tree; the 32 most used
// results are kept and shared.

#include "game/vegetation/TreeDesign.h"

#include <irrlicht.h>

#include <cstdint>
#include <vector>

namespace kelvane {

struct STreeLeaf {
    irr::core::vector3df position;  // tree space
    irr::video::SColor colour;
    irr::core::vector3df axis;
    bool hasAxis = false;
    irr::core::dimension2df size;
    float roll = 0;  // degrees
};

struct STreeMesh : public irr::IReferenceCounted {
    STreeMesh();
    ~STreeMesh() override;
    irr::scene::SMeshBuffer* buffer;  // held
    std::vector<STreeLeaf> leaves;
};

// Bounds that keep any design's tree drawable and its growth short: one
// buffer addresses 65536 vertices with 16-bit indices, a leaf group four
// vertices per leaf; growth stops after this many child and rule steps.
constexpr std::uint32_t kMaxTreeVertices = 65536;
constexpr std::size_t kMaxTreeLeaves = 65536 / 4;
constexpr std::uint32_t kTreeGrowthSteps = 200000;

class CTreeGenerator : public irr::IReferenceCounted {
public:
    static constexpr int kCacheSize = 32;

    CTreeGenerator();
    ~CTreeGenerator() override;

    // Appends one design document's branch types; false (and no change)
    // when it is not well-formed or too big.
    bool loadDesign(const char* text, std::size_t size);
    // The same through the engine's file system; nothing without a file.
    bool loadDesign(irr::io::IReadFile* file);
    const TreeDesign& design() const { return design_; }

    // One reference for the caller.
    STreeMesh* buildTreeMesh(int radialSegments, std::int32_t seed, bool addLeaves, int cutoffLevel);

private:
    struct Key {
        int radialSegments = 0;
        std::int32_t seed = 0;
        bool addLeaves = false;
        int cutoffLevel = 0;
        bool operator==(const Key& o) const
        {
            return radialSegments == o.radialSegments && seed == o.seed && addLeaves == o.addLeaves &&
                   cutoffLevel == o.cutoffLevel;
        }
    };
    struct CacheEntry {
        Key key;
        STreeMesh* mesh = nullptr;  // held
        std::uint32_t uses = 0;
    };
    struct Build {
        STreeMesh* mesh = nullptr;
        Key key;
        std::int32_t branchSeed = 0;
        std::int32_t leafSeed = 0;
        std::uint32_t stepsLeft = 0;
        bool full = false;  // the buffer or the leaf list ran out of room
    };

    void growBranch(Build& b, const irr::core::matrix4& transform, const TreeBranchDesign& design, float lengthScale,
                    float radiusScale, std::int32_t level);
    void addLeaves(Build& b, const irr::core::matrix4& transform, const TreeBranchDesign& design, float length,
                   std::int32_t level);

    TreeDesign design_;
    CacheEntry cache_[kCacheSize];
};

// One branch cylinder: a ring of n + 1 vertices at the base and one at the
// tip, two triangles per side. False (and nothing added) when the buffer
// cannot take its vertices.
bool addBranchSegment(irr::scene::SMeshBuffer& buffer, float length, float startRadius, float endRadius, int segments,
                      const irr::core::matrix4& transform, float vBase, float vTip, irr::video::SColor baseColour,
                      irr::video::SColor tipColour);

} // namespace kelvane
