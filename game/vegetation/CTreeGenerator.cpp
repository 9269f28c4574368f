/*
 * Grows a tree mesh from a loaded design and a seed, and keeps finished meshes in a small cache.
 * On a miss, buildTreeMesh starts growBranch at the root; that adds one tapered tube through
 * addBranchSegment, calls itself for the children and then lets addLeaves place the leaves. The
 * Build record carries the mesh, the remaining steps and two seed counters through the recursion.
 * Once its full flag is set, growth stops and the mesh stays as far as it got.
 */
#include "game/vegetation/CTreeGenerator.h"

#include "game/vegetation/TreeNoise.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kelvane {

using namespace irr;

// The mesh holds the buffer's first reference, so code that keeps the buffer longer than the mesh
// must grab it.
STreeMesh::STreeMesh() : buffer(new scene::SMeshBuffer()) {}

STreeMesh::~STreeMesh()
{
    buffer->drop();
}

// Adds two rings of segments + 1 vertices, joined by two triangles per segment: 8 segments give 18
// vertices and 48 indices. The first and last vertex of a ring share a place but have u 0 and 1,
// so the texture closes without running backwards. Too few segments or too many vertices return
// false before anything is written. Indices are narrowed to 16 bits, so kMaxTreeVertices must not
// exceed 65536.
bool addBranchSegment(scene::SMeshBuffer& buffer, float length, float startRadius, float endRadius, int segments,
                      const core::matrix4& transform, float vBase, float vTip, video::SColor baseColour,
                      video::SColor tipColour)
{
    const u32 n = static_cast<u32>(segments);
    const u32 k = n + 1;
    const u32 base = buffer.Vertices.size();
    if (n < 3 || base + 2 * k > kMaxTreeVertices) return false;
    for (int ring = 0; ring < 2; ++ring) {
        const float radius = ring == 0 ? startRadius : endRadius;
        const float height = ring == 0 ? 0.0f : length;
        for (u32 i = 0; i <= n; ++i) {
            const float angle = 2.0f * core::PI * static_cast<float>(i) / static_cast<float>(n);
            const core::vector3df d(std::cos(angle), 0, std::sin(angle));
            core::vector3df position(d.X * radius, height, d.Z * radius);
            transform.transformVect(position);
            // The normal points straight out from the axis; the slope from the taper is left out.
            core::vector3df normal = d;
            transform.rotateVect(normal);
            buffer.Vertices.push_back(video::S3DVertex(position, normal, ring == 0 ? baseColour : tipColour,
                                                       core::vector2df(static_cast<float>(i) / n, ring == 0 ? vBase : vTip)));
            buffer.BoundingBox.addInternalPoint(position);
        }
    }
    for (u32 i = 0; i < n; ++i) {
        const u32 j = (i + 1) % k;
        const u16 tri[6] = {static_cast<u16>(base + i), static_cast<u16>(base + k + i), static_cast<u16>(base + j),
                            static_cast<u16>(base + k + i), static_cast<u16>(base + k + j), static_cast<u16>(base + j)};
        for (u16 index : tri) buffer.Indices.push_back(index);
    }
    return true;
}

CTreeGenerator::CTreeGenerator() = default;

CTreeGenerator::~CTreeGenerator()
{
    for (CacheEntry& e : cache_)
        if (e.mesh) e.mesh->drop();
}

bool CTreeGenerator::loadDesign(const char* text, std::size_t size)
{
    return readTreeDesign(text, size, design_);
}

bool CTreeGenerator::loadDesign(io::IReadFile* file)
{
    if (!file) return false;
    const long size = file->getSize();
    // The size is checked before the text is allocated; an empty or oversized file fails, as does
    // a short read below.
    if (size <= 0 || static_cast<unsigned long>(size) > kMaxTreeDesignBytes) return false;
    std::string text(static_cast<std::size_t>(size), '\0');
    if (file->read(&text[0], static_cast<u32>(size)) != size) return false;
    return loadDesign(text.data(), text.size());
}

// The caller receives its own reference and must drop it. A hit returns the shared mesh, so
// changing it would change it for every holder.
STreeMesh* CTreeGenerator::buildTreeMesh(int radialSegments, std::int32_t seed, bool addLeaves, int cutoffLevel)
{
    const Key key{radialSegments, seed, addLeaves, cutoffLevel};
    int choice = 0;
    u32 best = cache_[0].mesh ? cache_[0].uses : 0;
    for (int i = 0; i < kCacheSize; ++i) {
        CacheEntry& e = cache_[i];
        if (e.mesh && e.key == key) {
            ++e.uses;
            e.mesh->grab();
            return e.mesh;
        }
        // Picks the first empty slot, or else the least used one, the earlier on a tie: uses of 4,
        // 2 and 2 choose slot 1. The loop still runs on, since a later slot may hold the key.
        if (i > 0 && best > 0 && (!e.mesh || e.uses < best)) {
            choice = i;
            best = e.mesh ? e.uses : 0;
        }
    }

    Build b;
    b.mesh = new STreeMesh();
    b.key = key;
    b.branchSeed = b.leafSeed = seed;
    b.stepsLeft = kTreeGrowthSteps;
    // Without a root branch the mesh stays empty, but is cached and returned all the same.
    if (const TreeBranchDesign* root = design_.branch(design_.rootId))
        growBranch(b, core::matrix4(), *root, 1.0f, 1.0f, design_.levels);
    b.mesh->buffer->setHardwareMappingHint(scene::EHM_STATIC);

    CacheEntry& slot = cache_[choice];
    // Only the cache's reference goes; trees that still hold the old mesh keep it.
    if (slot.mesh) slot.mesh->drop();
    slot.key = key;
    slot.mesh = b.mesh;  // the creator's reference stays with the cache
    slot.uses = 1;
    b.mesh->grab();
    return b.mesh;
}

// Level counts down towards the twigs, and the local Y axis of transform is the branch's
// direction. The order of the draws from branchSeed decides the shape, so adding or moving one
// changes the trees grown from existing seeds.
void CTreeGenerator::growBranch(Build& b, const core::matrix4& transform, const TreeBranchDesign& design,
                                float lengthScale, float radiusScale, std::int32_t level)
{
    if (level <= 0 || b.full) return;
    std::int32_t& s = b.branchSeed;
    const float length = draw(design.length, s) * lengthScale;
    const float radius = draw(design.radius, s);
    // endScale already contains radiusScale: radius 10, scale 0.5 and a drawn end of 0.6 give a
    // start radius of 5 and an end radius of 3. Level 1 ends in a point.
    const float endScale = draw(design.radiusEnd, s) * radiusScale;
    const float endRadius = level == 1 ? 0.0f : radius * endScale;
    const float startRadius = radius * radiusScale;
    // Thinner levels get fewer sides: with 8 radial segments and 4 levels, level 4 has 8, level 2
    // has 5 and level 1 has 4.
    const int segments = std::clamp((b.key.radialSegments - 3) * level / std::max(design_.levels, 1) + 3, 3, 256);

    // Branches at or below the cutoff get no tube, yet their draws, children and leaves still
    // follow, so the rest of the tree keeps its shape.
    if (level > b.key.cutoffLevel &&
        !addBranchSegment(*b.mesh->buffer, length, startRadius, endRadius, segments, transform, 0.0f, 1.0f,
                          video::SColor(255, 255, 255, 255), video::SColor(255, 255, 255, 255))) {
        b.full = true;
        return;
    }

    if (level > 1) {
        for (const TreeChildDesign& c : design.children) {
            if (b.full || b.stepsLeft == 0) {
                b.full = true;
                return;
            }
            --b.stepsLeft;
            const TreeBranchDesign* childDesign = design_.branch(c.branchRef);
            if (!childDesign || !c.levelRange.holds(level)) continue;
            // The sum is made in 64 bits so that an extreme relative level cannot overflow.
            const std::int64_t childLevel = static_cast<std::int64_t>(level) + draw(c.relativeLevel, s);
            const std::int32_t count = draw(c.count, s);
            // The position range is cut into one slice per child: 0.2 to 1.0 for 4 children gives
            // slices of 0.2, and child 2 lands between 0.6 and 0.8.
            const float span = count > 0 ? (c.position.max - c.position.min) / static_cast<float>(count) : 0.0f;
            float angle = hashNoise(s++, 0, 360);
            for (std::int32_t i = 0; i < count; ++i) {
                if (b.full || b.stepsLeft == 0) {
                    b.full = true;
                    return;
                }
                --b.stepsLeft;
                const float childLengthScale = draw(c.lengthScale, s) * lengthScale;
                // Each child turns on from the one before it: 300 plus 140 wraps to 80.
                angle += draw(c.orientation, s);
                if (angle < 0) angle += 360;
                else if (angle > 360) angle -= 360;
                const float gravity = draw(c.gravity, s);
                const float pitch = draw(c.pitch, s);
                (void)draw(c.position, s);
                const float p = c.position.fixed ? c.position.min
                                                 : hashNoise(s++, 0, 1) * span + span * static_cast<float>(i) + c.position.min;
                // The parent's thickness at p is blended from its two ends: scales 1 and 0.5 give
                // 0.75 halfway up.
                const float childRadiusScale = draw(c.radiusScale, s) * (p * endScale + (1 - p) * radiusScale);

                core::matrix4 local;
                local.setRotationDegrees(core::vector3df(pitch, angle, 0));
                local.setTranslation(core::vector3df(0, length * p, 0));
                // local applies first, so the child is tilted and moved up the parent's axis
                // before the parent's own transform places it.
                core::matrix4 m = transform * local;
                if (gravity != 0) {
                    core::vector3df up(0, 1, 0);
                    m.rotateVect(up);
                    core::vector3df side;
                    // For a nearly vertical branch the cross product with straight down would be
                    // close to zero, so the branch's own X axis serves instead.
                    if (std::fabs(up.Y) >= 0.9f) {
                        side.set(1, 0, 0);
                        m.rotateVect(side);
                    } else {
                        side = up.crossProduct(core::vector3df(0, -1, 0)).normalize();
                    }
                    const core::vector3df front = side.crossProduct(up).normalize();
                    // Replacing the X and Z axes but not Y only rolls the branch about itself, so
                    // that the turn about X below bends it in the vertical plane.
                    m[0] = side.X, m[1] = side.Y, m[2] = side.Z;
                    m[8] = front.X, m[9] = front.Y, m[10] = front.Z;
                    float cosine = -up.Y;
                    if (gravity < 0) cosine = -cosine;
                    // The angle to straight down, or to straight up for negative gravity, is
                    // scaled by gravity: a level branch with 0.5 bends 45 degrees down. Rounding
                    // can push the cosine past 1, where acos gives NaN, hence the clamp.
                    const float bend = std::acos(std::clamp(cosine, -1.0f, 1.0f)) * gravity;
                    core::matrix4 turn;
                    turn.setRotationRadians(core::vector3df(bend, 0, 0));
                    m = m * turn;
                }
                // A child at its parent's level or above would grow without end.
                if (childLevel < level)
                    growBranch(b, m, *childDesign, childLengthScale, childRadiusScale, static_cast<std::int32_t>(childLevel));
            }
        }
    }

    if (b.key.addLeaves) addLeaves(b, transform, design, length, level);
}

void CTreeGenerator::addLeaves(Build& b, const core::matrix4& transform, const TreeBranchDesign& design, float length,
                               std::int32_t level)
{
    // Leaves draw from their own counter, so building without them does not shift the draws of the
    // branches.
    std::int32_t& t = b.leafSeed;
    // SColor keeps only the low 8 bits of a channel, so an unclamped 300 would become 44.
    auto channel = [&t](const ValueRangeI& range) { return static_cast<u32>(std::clamp(draw(range, t), 0, 255)); };
    for (const TreeLeafDesign& f : design.leaves) {
        if (b.full || b.stepsLeft == 0) {
            b.full = true;
            return;
        }
        --b.stepsLeft;
        if (!f.levelRange.holds(level)) continue;
        const std::int32_t count = draw(f.count, t);
        for (std::int32_t i = 0; i < count; ++i) {
            if (b.mesh->leaves.size() >= kMaxTreeLeaves) {
                b.full = true;
                return;
            }
            STreeLeaf leaf;
            const float width = draw(f.width, t);
            const float height = draw(f.height, t);
            const float scale = draw(f.scale, t);
            const float position = draw(f.position, t);
            leaf.roll = draw(f.roll, t);
            const float anchor = draw(f.anchor, t);
            leaf.position.set(0, length * position, 0);
            transform.transformVect(leaf.position);
            // Separate declarations fix the order of the draws; as arguments of one call their
            // order would be unspecified.
            const u32 red = channel(f.red), green = channel(f.green), blue = channel(f.blue), alpha = channel(f.alpha);
            leaf.colour = video::SColor(alpha, red, green, blue);
            leaf.size = core::dimension2df(width * scale, height * scale);
            if (f.hasAxis) {
                leaf.axis.set(f.axis[0], f.axis[1], f.axis[2]);
                leaf.hasAxis = true;
                // Moves the leaf along its axis by half its scaled height times the anchor: height
                // 2, scale 1.5 and anchor 1 give 1.5 times the axis. The axis is not turned with
                // the branch.
                leaf.position += leaf.axis * (height * scale * anchor / 2);
            }
            b.mesh->leaves.push_back(leaf);
        }
    }
}

} // namespace kelvane
