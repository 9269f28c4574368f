/*
 * Runs two checks on each OBJ file found in the game's models and terrain folders, so a new mesh
 * is covered without a change here. One loads the mesh through the engine and measures texture
 * coordinates and triangle directions. The other reads the raw text and compares the game's own
 * counts with the file's header.
 */
#include "GameFolder.h"

#include "game/core/ObjCheck.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <filesystem>

using namespace irr;

namespace {

std::vector<std::string> meshFiles() {
    std::vector<std::string> names;
    const std::string root = KELVANE_GAME_DIR;
    for (const char* dir : {"models", "terrain"}) {
        if (!std::filesystem::exists(root + "/" + dir)) continue;
        for (const auto& e : std::filesystem::directory_iterator(root + "/" + dir))
            if (e.path().extension() == ".obj") names.push_back(std::string(dir) + "/" + e.path().filename().string());
    }
    // Directory iteration has no set order; sorting keeps the test order stable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class MeshFile : public GameFolder, public ::testing::WithParamInterface<std::string> {};

// Loads through the engine's reader and checks what lighting and texturing
// rely on: texture coordinates that vary, and every triangle's winding
// agreeing with its normals (a flipped mesh draws inside out).
TEST_P(MeshFile, LoadsWithTextureCoordinatesAndOutwardFaces) {
    scene::IAnimatedMesh* animated = scene->getMesh(GetParam().c_str());
    ASSERT_NE(animated, nullptr);
    scene::IMesh* mesh = animated->getMesh(0);
    ASSERT_GT(mesh->getMeshBufferCount(), 0u);
    u32 triangles = 0, inverted = 0;
    // The bounds start inside out, so the first vertex sets both; without vertices the span stays
    // negative and fails below.
    core::vector2df minUv(1e9f, 1e9f), maxUv(-1e9f, -1e9f);
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        // The cast below steps through S3DVertex records, and the other vertex types have a larger
        // stride.
        ASSERT_EQ(buffer->getVertexType(), video::EVT_STANDARD);
        auto* v = static_cast<video::S3DVertex*>(buffer->getVertices());
        const u16* idx = buffer->getIndices();
        for (u32 i = 0; i < buffer->getVertexCount(); ++i) {
            minUv.X = std::min(minUv.X, v[i].TCoords.X);
            minUv.Y = std::min(minUv.Y, v[i].TCoords.Y);
            maxUv.X = std::max(maxUv.X, v[i].TCoords.X);
            maxUv.Y = std::max(maxUv.Y, v[i].TCoords.Y);
        }
        for (u32 i = 0; i + 2 < buffer->getIndexCount(); i += 3) {
            const core::triangle3df t(v[idx[i]].Pos, v[idx[i + 1]].Pos, v[idx[i + 2]].Pos);
            const core::vector3df shading = v[idx[i]].Normal + v[idx[i + 1]].Normal + v[idx[i + 2]].Normal;
            ++triangles;
            // Only the sign matters, so neither vector needs unit length; a triangle without area
            // gives zero and is not counted.
            if (t.getNormal().dotProduct(shading) < 0) ++inverted;
        }
    }
    EXPECT_GT(triangles, 20u);
    EXPECT_EQ(inverted, 0u);
    // X must stay within 0 to 1, bar rounding; Y may run outside and only has to vary.
    EXPECT_GE(minUv.X, -0.001f);
    EXPECT_LE(maxUv.X, 1.001f);
    EXPECT_GT(maxUv.X - minUv.X, 0.3f);
    EXPECT_GT(maxUv.Y - minUv.Y, 0.3f);
}

// The game refuses what its own reader does not pass; the generator's
// header promises exactly the counts the file holds.
TEST_P(MeshFile, PassesTheGamesOwnCheckWithTheCountsItsHeaderPromises) {
    std::ifstream in(std::string(KELVANE_GAME_DIR) + "/" + GetParam(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const kelvane::MeshTextCheck check = kelvane::checkObjText(text.data(), text.size());
    EXPECT_TRUE(check.ok) << kelvane::describe(check);
    char promise[80];
    // For 120 vertices and 200 faces the text must hold "# 120 vertices, 200 faces" as a whole
    // line, after at least one newline.
    std::snprintf(promise, sizeof promise, "\n# %zu vertices, %zu faces\n", check.vertices, check.faces);
    EXPECT_NE(text.find(promise), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Generated, MeshFile, ::testing::ValuesIn(meshFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // models/boat.obj becomes models_boat_obj, as GoogleTest takes only
                             // letters, digits and underscores. Names must be unique, so two files
                             // may not differ in punctuation alone.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
