/*
 * Builds a copy of a ground mesh at half its grid resolution in X and Z. groundGridStep measures
 * the spacing from the triangles, coarseBuffer chooses the vertex layout, and coarseCopy merges
 * each two-by-two group of grid vertices into one. coarseGroundMesh collects the buffers in their
 * old order, and a single unsupported one makes the whole result null.
 */
#include "game/engine/CoarseGround.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kelvane {

using namespace irr;

namespace {

template <typename Vertex>
const Vertex* verticesOf(const scene::IMeshBuffer& buffer)
{
    return static_cast<const Vertex*>(buffer.getVertices());
}

// The cast has to match the buffer's layout, because the two vertex types differ in size and
// indexing strides by it.
const core::vector3df& positionOf(const scene::IMeshBuffer& buffer, u32 i)
{
    return buffer.getVertexType() == video::EVT_2TCOORDS ? verticesOf<video::S3DVertex2TCoords>(buffer)[i].Pos
                                                          : verticesOf<video::S3DVertex>(buffer)[i].Pos;
}

// Every vertex goes to the cell of the even grid vertex at or just before
// it (x / (2 step) + 1/4 rounded down), so that a cell holds an even vertex
// and the odd one after it. A triangle survives only when its corners lie in
// three cells: on a grid those are exactly the coarse grid's triangles.
template <typename Vertex, typename Buffer>
Buffer* coarseCopy(const scene::IMeshBuffer& fine, float step)
{
    const Vertex* vertices = verticesOf<Vertex>(fine);
    const u16* indices = fine.getIndices();
    const core::aabbox3df& box = fine.getBoundingBox();
    const float cell = 2.f * step;
    auto cellOf = [&](const core::vector3df& p) {
        // With step 1 a cell is 2 wide: offsets 0 and 1 give 0.25 and 0.75, so cell 0, while 2 and
        // 3 give 1.25 and 1.75, so cell 1. Each grid vertex sits half a step from a cell border,
        // out of reach of small rounding errors.
        const auto cx = static_cast<std::int64_t>(std::floor((p.X - box.MinEdge.X) / cell + 0.25f));
        const auto cz = static_cast<std::int64_t>(std::floor((p.Z - box.MinEdge.Z) / cell + 0.25f));
        return (cx << 32) ^ cz;
    };
    auto distanceToCorner = [&](const core::vector3df& p) {
        const float gx = std::fmod(p.X - box.MinEdge.X, cell);
        const float gz = std::fmod(p.Z - box.MinEdge.Z, cell);
        return std::fabs(gx) + std::fabs(gz);
    };

    // Each cell's vertex: the one nearest its even corner.
    std::unordered_map<std::int64_t, u32> keeper;
    const u32 vertexCount = fine.getVertexCount();
    for (u32 i = 0; i < vertexCount; ++i) {
        auto [it, added] = keeper.emplace(cellOf(vertices[i].Pos), i);
        // Only a strictly nearer vertex takes over, so of several at the same spot the first
        // stays.
        if (!added && distanceToCorner(vertices[i].Pos) < distanceToCorner(vertices[it->second].Pos)) it->second = i;
    }

    auto* coarse = new Buffer();
    // -1 marks a vertex not yet copied. Copying on first use leaves out vertices that no surviving
    // triangle needs.
    std::vector<s32> newIndex(vertexCount, -1);
    auto indexOf = [&](u16 fineIndex) {
        const u32 kept = keeper.at(cellOf(vertices[fineIndex].Pos));
        if (newIndex[kept] < 0) {
            newIndex[kept] = static_cast<s32>(coarse->Vertices.size());
            coarse->Vertices.push_back(vertices[kept]);
        }
        // This fits 16 bits: the fine indices can reach at most 65536 vertices, and the kept ones
        // are no more than those.
        return static_cast<u16>(newIndex[kept]);
    };
    const u32 indexCount = fine.getIndexCount();
    for (u32 t = 0; t + 2 < indexCount; t += 3) {
        const std::int64_t a = cellOf(vertices[indices[t]].Pos);
        const std::int64_t b = cellOf(vertices[indices[t + 1]].Pos);
        const std::int64_t c = cellOf(vertices[indices[t + 2]].Pos);
        // With step 1, (0,0) (1,0) (0,1) falls into one cell and vanishes, while (1,1) (2,1) (1,2)
        // spans three and becomes (0,0) (2,0) (0,2). Corner order is kept, and with it the
        // winding.
        if (a == b || b == c || a == c) continue;
        for (int k = 0; k < 3; ++k) coarse->Indices.push_back(indexOf(indices[t + k]));
    }
    coarse->Material = fine.getMaterial();
    coarse->recalculateBoundingBox();
    return coarse;
}

template <typename Vertex, typename Buffer>
Buffer* plainCopy(const scene::IMeshBuffer& fine)
{
    auto* copy = new Buffer();
    copy->append(fine.getVertices(), fine.getVertexCount(), fine.getIndices(), fine.getIndexCount());
    copy->Material = fine.getMaterial();
    copy->recalculateBoundingBox();
    return copy;
}

scene::IMeshBuffer* coarseBuffer(const scene::IMeshBuffer& fine)
{
    const bool standard = fine.getVertexType() == video::EVT_STANDARD;
    const bool twoCoords = fine.getVertexType() == video::EVT_2TCOORDS;
    // The copies read indices as u16 and know two vertex layouts, so other buffers are turned down
    // here.
    if ((!standard && !twoCoords) || fine.getIndexType() != video::EIT_16BIT) return nullptr;
    const float step = groundGridStep(fine);
    // Without a measurable step there is no grid to thin out, and a cell size of 0 would be
    // divided by; the buffer is copied whole.
    if (step <= 0.f) return standard ? static_cast<scene::IMeshBuffer*>(plainCopy<video::S3DVertex, scene::SMeshBuffer>(fine))
                                     : plainCopy<video::S3DVertex2TCoords, scene::SMeshBufferLightMap>(fine);
    if (standard) return coarseCopy<video::S3DVertex, scene::SMeshBuffer>(fine, step);
    return coarseCopy<video::S3DVertex2TCoords, scene::SMeshBufferLightMap>(fine, step);
}

} // namespace

float groundGridStep(const scene::IMeshBuffer& buffer)
{
    const u16* indices = buffer.getIndices();
    const u32 count = buffer.getIndexCount();
    float step = 0.f;
    for (u32 t = 0; t + 2 < count; t += 3)
        for (int k = 0; k < 3; ++k) {
            const core::vector3df& p = positionOf(buffer, indices[t + k]);
            const core::vector3df& q = positionOf(buffer, indices[t + (k + 1) % 3]);
            // Taking the larger of the two extents makes a cell's diagonal count as one step:
            // (0,0) to (1,1) gives 1, not 1.41. Edges with next to no extent in X and Z are
            // ignored, or they would pass for the smallest step.
            const float extent = std::max(std::fabs(p.X - q.X), std::fabs(p.Z - q.Z));
            if (extent > 1e-4f && (step == 0.f || extent < step)) step = extent;
        }
    return step;
}

scene::SMesh* coarseGroundMesh(const scene::IMesh& mesh)
{
    if (mesh.getMeshBufferCount() == 0) return nullptr;
    auto* coarse = new scene::SMesh();
    for (u32 i = 0; i < mesh.getMeshBufferCount(); ++i) {
        const scene::IMeshBuffer* fine = mesh.getMeshBuffer(i);
        scene::IMeshBuffer* buffer = coarseBuffer(*fine);
        if (!buffer) {
            // Dropping the mesh also releases the buffers already added to it.
            coarse->drop();
            return nullptr;
        }
        coarse->addMeshBuffer(buffer);
        buffer->drop();
    }
    // Both calls work on the buffers added so far, so they have to follow the loop.
    coarse->recalculateBoundingBox();
    coarse->setHardwareMappingHint(scene::EHM_STATIC);
    return coarse;
}

} // namespace kelvane
