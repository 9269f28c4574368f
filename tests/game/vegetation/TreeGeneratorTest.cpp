// Growing trees: the bundled designs give the same trees for a seed (a
// golden table), the cache shares and replaces meshes, and any design's
// growth stays bounded.
#include "game/vegetation/CTreeGenerator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace kelvane {
namespace {

using irr::core::vector3df;

// Grows trees from XML designs, read from the game's trees folder or written inline, and compares
// the geometry with fixed figures or limits. A test loads the text into a fresh Generator, asks
// buildTreeMesh for a tree by side count, seed, leaf switch and cut-off level, then looks into the
// mesh's buffer and leaf list. Meshes are reference counted: each one handed out carries a
// reference that the caller gives back, through Grown or by a plain drop.
std::string designText(const std::string& name)
{
    std::ifstream in(std::string(KELVANE_TEST_GAME_DIR) + "/trees/" + name + ".xml");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Owns the one reference that new gives the generator. A generator of its own for each table row
// or design keeps meshes cached for one from answering another.
struct Generator {
    CTreeGenerator* g = new CTreeGenerator();
    ~Generator() { g->drop(); }
    bool load(const std::string& text) { return g->loadDesign(text.data(), text.size()); }
};

// Takes over the reference that came with the mesh. The generator's cache may hold the same mesh,
// so this gives back the caller's share only.
struct Grown {
    STreeMesh* m;
    explicit Grown(STreeMesh* mesh) : m(mesh) {}
    ~Grown() { m->drop(); }
};

void expectNear(const vector3df& a, const vector3df& b)
{
    EXPECT_NEAR(a.X, b.X, 0.002f);
    EXPECT_NEAR(a.Y, b.Y, 0.002f);
    EXPECT_NEAR(a.Z, b.Z, 0.002f);
}

struct Golden {
    const char* design;
    int seed;
    bool nearView;  // (6, seed, leaves, 0) or the far view (4, seed, no leaves, 1)
    unsigned vertices, indices;
    std::size_t leaves;
    vector3df middleVertex, lastVertex, boxMax, firstLeaf;
};

// Four designs, two seeds, near and far. Far rows have no leaves, and their last vector is a
// filler that is not compared. Counts must match exactly, so a deliberate change to growth or to a
// bundled design needs new figures here.
const Golden kGolden[] = {
    {"Aspen", 0, true, 2130, 4950, 502, {19.4621f, 110.6432f, -8.4314f}, {6.3047f, 158.5002f, -30.3398f}, {35.0724f, 165.4203f, 27.4660f}, {-9.6315f, 64.3360f, -12.4652f}},
    {"Aspen", 0, false, 674, 1518, 0, {2.4863f, 119.6574f, 20.2531f}, {7.9579f, 161.6010f, -27.7115f}, {29.7792f, 161.6089f, 23.3616f}, {0.0000f, 0.0000f, 0.0000f}},
    {"Aspen", 11, true, 2164, 5028, 528, {-5.2183f, 118.0652f, -13.8626f}, {6.0928f, 168.2773f, 33.1322f}, {30.6497f, 172.4523f, 33.1322f}, {7.9399f, 66.1712f, 10.8443f}},
    {"Aspen", 11, false, 682, 1536, 0, {-5.1478f, 106.7258f, -5.2628f}, {8.4861f, 170.3641f, 28.9384f}, {24.8203f, 170.4080f, 28.9384f}, {0.0000f, 0.0000f, 0.0000f}},
    {"Oak", 0, true, 1308, 3012, 337, {-6.0709f, 63.5669f, 10.3624f}, {56.4001f, 102.6831f, -14.4643f}, {68.5051f, 124.2770f, 83.0103f}, {4.9869f, 54.3274f, -20.9786f}},
    {"Oak", 0, false, 306, 690, 0, {-33.5475f, 107.9957f, -27.4410f}, {47.7001f, 105.5221f, -12.1077f}, {60.7085f, 117.8908f, 76.0215f}, {0.0000f, 0.0000f, 0.0000f}},
    {"Oak", 11, true, 1370, 3156, 347, {21.0398f, 87.6995f, -35.1940f}, {14.8745f, 120.8640f, 44.0143f}, {59.2517f, 131.7483f, 72.3455f}, {-11.3308f, 48.9165f, 29.7462f}},
    {"Oak", 11, false, 330, 744, 0, {16.0168f, 87.6311f, -27.1592f}, {4.4462f, 118.6042f, 42.9308f}, {57.0500f, 129.2096f, 64.7031f}, {0.0000f, 0.0000f, 0.0000f}},
    {"Pine", 0, true, 1962, 4746, 316, {3.8551f, 92.7114f, 14.8285f}, {-12.2783f, 173.5424f, -14.7457f}, {54.1745f, 175.1161f, 47.1436f}, {-3.6699f, 39.4211f, -22.4822f}},
    {"Pine", 0, false, 242, 546, 0, {-33.9441f, 93.1378f, -18.0865f}, {-13.1845f, 173.7867f, -11.0016f}, {50.8658f, 173.8275f, 44.7871f}, {0.0000f, 0.0000f, 0.0000f}},
    {"Pine", 11, true, 1808, 4374, 289, {7.4975f, 99.4914f, 4.2189f}, {17.0657f, 175.8008f, 7.9812f}, {51.7164f, 178.7479f, 50.4543f}, {16.9049f, 26.8539f, 15.3705f}},
    {"Pine", 11, false, 226, 510, 0, {-38.2039f, 87.9198f, 0.2523f}, {14.2955f, 177.4877f, 9.3280f}, {51.7200f, 177.5346f, 50.4543f}, {0.0000f, 0.0000f, 0.0000f}},
    {"Willow", 0, true, 1024, 2364, 278, {-62.1565f, 68.6784f, -2.9803f}, {58.3606f, 70.0602f, -23.9335f}, {60.7972f, 107.9259f, 49.4588f}, {0.2053f, 17.9198f, -7.3505f}},
    {"Willow", 0, false, 258, 582, 0, {-24.5657f, 77.6818f, -32.5136f}, {60.7270f, 89.1748f, -22.4502f}, {60.7995f, 107.8897f, 49.4693f}, {0.0000f, 0.0000f, 0.0000f}},
    {"Willow", 11, true, 1158, 2670, 320, {-5.4094f, 57.9540f, -9.9741f}, {25.1392f, 80.1468f, 49.9288f}, {50.6960f, 111.9298f, 59.1886f}, {-11.8983f, 23.8626f, 16.6454f}},
    {"Willow", 11, false, 282, 636, 0, {16.6105f, 80.2153f, -23.2841f}, {24.6930f, 104.1430f, 52.8474f}, {50.6960f, 111.9092f, 57.4477f}, {0.0000f, 0.0000f, 0.0000f}},
};

TEST(TreeGenerator, BundledDesignsGrowTheSameTreeForASeed)
{
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(std::string(g.design) + " seed " + std::to_string(g.seed) + (g.nearView ? " near" : " far"));
        Generator gen;
        ASSERT_TRUE(gen.load(designText(g.design)));
        // The near tree has 6 sides, leaves and cut-off 0; the far one has 4 sides, no leaves and
        // cut-off 1, which takes Aspen with seed 0 from 2130 vertices to 674.
        Grown t(g.nearView ? gen.g->buildTreeMesh(6, g.seed, true, 0) : gen.g->buildTreeMesh(4, g.seed, false, 1));
        const auto& v = t.m->buffer->Vertices;
        // This has to be fatal: the lines below index the first, middle and last vertex. The leaf
        // count is fatal for the same reason, as leaves[0] is read later.
        ASSERT_EQ(v.size(), g.vertices);
        EXPECT_EQ(t.m->buffer->Indices.size(), g.indices);
        ASSERT_EQ(t.m->leaves.size(), g.leaves);
        // The trunk's base ring stands around the origin.
        EXPECT_NEAR(v[0].Pos.Y, 0.0f, 1e-4f);
        expectNear(v[v.size() / 2].Pos, g.middleVertex);
        expectNear(v[v.size() - 1].Pos, g.lastVertex);
        expectNear(t.m->buffer->BoundingBox.MaxEdge, g.boxMax);
        if (g.leaves) expectNear(t.m->leaves[0].position, g.firstLeaf);
        for (irr::u32 i = 0; i < t.m->buffer->Indices.size(); ++i) ASSERT_LT(t.m->buffer->Indices[i], v.size());
    }
}

// A trunk 100 long with two children halfway up and three leaves at the tip. The child branch has
// no children of its own, so growth ends after two levels although the root allows four. Red 300
// and green -5 are out of range to exercise the clamping.
const char* const kTwoLevels = R"(<t><root ref="0" levels="4"/>
  <branch id="0"><length value="100"/><radius value="4"/>
    <child ref="1"><count value="2"/><position value="0.5"/><pitch value="90"/></child>
    <leaf><count value="3"/><position value="1"/><width value="4"/><height value="6"/><scale value="2"/>
      <red value="300"/><green value="-5"/><blue value="7"/><alpha value="128"/>
      <axis value="0 1 0"/><anchor value="1"/></leaf>
  </branch>
  <branch id="1"><length value="50"/><radius value="2"/></branch></t>)";

TEST(TreeGenerator, LevelsChooseSegmentsAndChildrenGrowOneLevelDown)
{
    Generator gen;
    ASSERT_TRUE(gen.load(kTwoLevels));
    Grown t(gen.g->buildTreeMesh(6, 5, true, 0));
    // The trunk (level 4) has 6 sides, each child (level 3) 5: rings of n + 1.
    EXPECT_EQ(t.m->buffer->Vertices.size(), 2u * 7 + 2 * (2u * 6));
    // Each side of a cylinder is two triangles, so 6 indices: 36 for the trunk and 60 for the two
    // children, 96 together. Nothing is left over for end caps.
    EXPECT_EQ(t.m->buffer->Indices.size(), 6u * 6 + 2 * 6u * 5);
    // A child at half the trunk, pitched level: its base ring lies at y = 50.
    EXPECT_NEAR(t.m->buffer->Vertices[14].Pos.Y, 50.0f, 1e-3f);
    ASSERT_EQ(t.m->leaves.size(), 3u);
    const STreeLeaf& leaf = t.m->leaves[0];
    EXPECT_EQ(leaf.size.Width, 8);
    EXPECT_EQ(leaf.size.Height, 12);
    EXPECT_TRUE(leaf.hasAxis);
    // At the trunk's tip, moved along the axis by height x scale x anchor / 2.
    EXPECT_NEAR(leaf.position.Y, 100.0f + 6.0f, 1e-3f);
    // 300 is clamped to 255 and -5 to 0 rather than wrapping round in eight bits; 7 and 128 are in
    // range and pass unchanged.
    EXPECT_EQ(leaf.colour.getRed(), 255u);
    EXPECT_EQ(leaf.colour.getGreen(), 0u);
    EXPECT_EQ(leaf.colour.getBlue(), 7u);
    EXPECT_EQ(leaf.colour.getAlpha(), 128u);

    // Cut off at level 3 and without leaves: the trunk's cylinder only, 4 sides.
    Grown far(gen.g->buildTreeMesh(4, 5, false, 3));
    // The cut-off level itself is not grown: the children sit on level 3 and are left out, while
    // the level 4 trunk stays. Two rings of 4 + 1 vertices make 10.
    EXPECT_EQ(far.m->buffer->Vertices.size(), 2u * 5);
    EXPECT_TRUE(far.m->leaves.empty());
}

TEST(TreeGenerator, NoRootOrAMissingRootBranchGrowsNothing)
{
    for (const char* text : {"<t><branch id=\"0\"></branch></t>", "<t><root ref=\"5\"/><branch id=\"0\"></branch></t>"}) {
        Generator gen;
        // A root that is absent or points to an unknown id is not a load error; growth just has
        // nowhere to start. The empty mesh is still an object that has to be dropped.
        ASSERT_TRUE(gen.load(text));
        Grown t(gen.g->buildTreeMesh(6, 0, true, 0));
        EXPECT_EQ(t.m->buffer->Vertices.size(), 0u);
        EXPECT_TRUE(t.m->leaves.empty());
    }
}

TEST(TreeGenerator, CacheSharesRepeatsAndReplacesTheLeastUsed)
{
    Generator gen;
    ASSERT_TRUE(gen.load(kTwoLevels));
    STreeMesh* first = gen.g->buildTreeMesh(6, 0, true, 0);
    STreeMesh* again = gen.g->buildTreeMesh(6, 0, true, 0);
    EXPECT_EQ(first, again);
    again->drop();
    // 31 more distinct trees fill the cache; seed 0 has been used twice.
    STreeMesh* seed2 = nullptr;
    for (int seed = 1; seed < 32; ++seed) {
        STreeMesh* m = gen.g->buildTreeMesh(6, seed, true, 0);
        // Keeping seed 2's reference stops its memory from being freed when the cache lets go of
        // it. Otherwise the regrown mesh could land at the same address and the pointer comparison
        // below would mean nothing.
        if (seed == 2) seed2 = m;
        else m->drop();
    }
    gen.g->buildTreeMesh(6, 1, true, 0)->drop();  // a hit: seed 1 is used twice too
    // The 33rd replaces the first entry with the smallest use count: seed 2's.
    gen.g->buildTreeMesh(6, 100, true, 0)->drop();
    STreeMesh* seed0 = gen.g->buildTreeMesh(6, 0, true, 0);
    STreeMesh* seed1 = gen.g->buildTreeMesh(6, 1, true, 0);
    STreeMesh* seed3 = gen.g->buildTreeMesh(6, 3, true, 0);
    STreeMesh* seed2Again = gen.g->buildTreeMesh(6, 2, true, 0);
    EXPECT_EQ(seed0, first);
    EXPECT_NE(seed2Again, seed2);  // grown anew: the old one lives only by the held reference
    EXPECT_EQ(seed2Again->buffer->Vertices.size(), seed2->buffer->Vertices.size());
    // seed0 and first are the same mesh with two references, so it is dropped once in this loop
    // and once after it.
    for (STreeMesh* m : {seed0, seed1, seed3, seed2Again, seed2}) m->drop();
    first->drop();
}

TEST(TreeGenerator, HostileDesignsStayBoundedAndQuick)
{
    // 2147483647 is the largest signed 32-bit integer, so adding to or multiplying such a count
    // can overflow. The fourth design has modest counts, but nine children per branch multiply
    // over 30 levels, so the total needs a limit as well as each count.
    const std::string designs[] = {
        // Children as high as their parent.
        R"(<t><root ref="0"/><branch id="0"><child ref="0" level="0"></child></branch></t>)",
        R"(<t><root ref="0"/><branch id="0"><child ref="0" level="1"></child></branch></t>)",
        // Counts past any buffer, and many levels.
        R"(<t><root ref="0" levels="1000"/><branch id="0"><child ref="0"><count value="2147483647"/></child>
           <leaf><count value="2147483647"/></leaf></branch></t>)",
        R"(<t><root ref="0" levels="30"/><branch id="0"><child ref="0"><count value="9"/></child>
           <leaf><count value="50"/></leaf></branch></t>)",
        // Far view of a design whose leaves are all on level 1.
        R"(<t><root ref="0" levels="3"/><branch id="0"><child ref="0"><count value="2000000000"/></child></branch></t>)",
    };
    for (const std::string& text : designs) {
        Generator gen;
        ASSERT_TRUE(gen.load(text));
        const auto start = std::chrono::steady_clock::now();
        Grown nearTree(gen.g->buildTreeMesh(6, 1, true, 0));
        Grown farTree(gen.g->buildTreeMesh(4, 1, false, 1));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << text;
        for (const Grown* t : {&nearTree, &farTree}) {
            EXPECT_LE(t->m->buffer->Vertices.size(), kMaxTreeVertices);
            EXPECT_LE(t->m->leaves.size(), kMaxTreeLeaves);
            // Growth that stops at a limit must not leave triangles that refer to vertices it did
            // not add.
            for (irr::u32 i = 0; i < t->m->buffer->Indices.size(); ++i) ASSERT_LT(t->m->buffer->Indices[i], t->m->buffer->Vertices.size());
        }
    }
}

} // namespace
} // namespace kelvane
