/*
 * Checks how a fine grid ground is thinned to a coarse one. Grids from the shared helper go
 * through coarseGroundMesh, and the result is compared with its source vertex by vertex, then by
 * buffer count and material. The meshes are reference counted, so each test drops both the fine
 * and the coarse one.
 */
#include "game/engine/CoarseGround.h"

#include "tests/game/engine/GridMesh.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

using namespace irr;

using testgrid::gridBuffer;
using testgrid::meshOf;

TEST(CoarseGround, AGridKeepsItsEvenVerticesAndAQuarterOfItsTriangles)
{
    struct Case {
        int quads;
        float step;
    };
    // The sizes run from 2 quads, which leave a single square, to 160, whose 161 x 161 = 25921
    // vertices still fit 16-bit indices. For 8 quads the coarse grid has 4 x 4 x 6 = 96 indices
    // and 5 x 5 = 25 vertices.
    for (const Case& c : {Case{8, 10.f}, Case{160, 31.25f}, Case{2, 0.5f}}) {
        SCOPED_TRACE(c.quads);
        scene::SMesh* fine = meshOf({gridBuffer(c.quads, c.step)});
        EXPECT_FLOAT_EQ(kelvane::groundGridStep(*fine->getMeshBuffer(0)), c.step);
        scene::SMesh* coarse = kelvane::coarseGroundMesh(*fine);
        ASSERT_NE(coarse, nullptr);
        ASSERT_EQ(coarse->getMeshBufferCount(), 1u);
        const scene::IMeshBuffer* buffer = coarse->getMeshBuffer(0);
        const int half = c.quads / 2;
        EXPECT_EQ(buffer->getIndexCount(), static_cast<u32>(half * half * 6));
        EXPECT_EQ(buffer->getVertexCount(), static_cast<u32>((half + 1) * (half + 1)));
        EXPECT_EQ(buffer->getHardwareMappingHint_Vertex(), scene::EHM_STATIC);

        // Every kept vertex is one of the fine grid's even ones, unchanged.
        const auto* fineVertices = static_cast<const video::S3DVertex*>(fine->getMeshBuffer(0)->getVertices());
        const auto* vertices = static_cast<const video::S3DVertex*>(buffer->getVertices());
        const int side = c.quads + 1;
        // The vertices may come in any order. As none repeats and their count is (half + 1)
        // squared, together they cover every even grid position.
        std::set<std::pair<int, int>> seen;
        for (u32 v = 0; v < buffer->getVertexCount(); ++v) {
            // Undoes gridBuffer's default origin of (-100, 40) to get the grid position back;
            // rounding absorbs float error.
            const int i = static_cast<int>(std::lround((vertices[v].Pos.X + 100.f) / c.step));
            const int j = static_cast<int>(std::lround((vertices[v].Pos.Z - 40.f) / c.step));
            EXPECT_EQ(i % 2, 0);
            EXPECT_EQ(j % 2, 0);
            EXPECT_EQ(vertices[v].Pos, fineVertices[j * side + i].Pos);
            EXPECT_EQ(vertices[v].TCoords, fineVertices[j * side + i].TCoords);
            seen.insert({i, j});
        }
        EXPECT_EQ(seen.size(), buffer->getVertexCount());
        // The coarse ground covers the fine one's whole extent.
        EXPECT_EQ(buffer->getBoundingBox().MinEdge.X, fine->getBoundingBox().MinEdge.X);
        EXPECT_EQ(buffer->getBoundingBox().MaxEdge.Z, fine->getBoundingBox().MaxEdge.Z);
        coarse->drop();
        fine->drop();
    }
}

TEST(CoarseGround, EachBufferStaysInItsPlaceWithItsMaterial)
{
    scene::SMeshBuffer* sand = gridBuffer(4, 5.f);
    sand->Material.MaterialType = video::EMT_DETAIL_MAP;
    // An empty buffer must keep its slot, or the buffers after it would shift against the fine
    // mesh's.
    scene::SMeshBuffer* empty = new scene::SMeshBuffer();
    empty->Material.Wireframe = true;
    scene::SMesh* fine = meshOf({sand, empty, gridBuffer(6, 2.f, 0.f, 0.f)});
    scene::SMesh* coarse = kelvane::coarseGroundMesh(*fine);
    ASSERT_NE(coarse, nullptr);
    ASSERT_EQ(coarse->getMeshBufferCount(), 3u);
    EXPECT_EQ(coarse->getMeshBuffer(0)->getMaterial().MaterialType, video::EMT_DETAIL_MAP);
    EXPECT_EQ(coarse->getMeshBuffer(0)->getIndexCount(), 2u * 2u * 6u);
    EXPECT_TRUE(coarse->getMeshBuffer(1)->getMaterial().Wireframe);
    EXPECT_EQ(coarse->getMeshBuffer(1)->getIndexCount(), 0u);
    EXPECT_EQ(coarse->getMeshBuffer(2)->getIndexCount(), 3u * 3u * 6u);
    coarse->drop();
    fine->drop();

    // A mesh without buffers gives null, not an empty mesh, so callers must check.
    scene::SMesh* none = new scene::SMesh();
    EXPECT_EQ(kelvane::coarseGroundMesh(*none), nullptr);
    none->drop();
}
