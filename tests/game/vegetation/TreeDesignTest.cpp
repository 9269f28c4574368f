// The design reader and the noise: the rules of the design format, and
// input of any shape read without harm.
#include "game/vegetation/TreeDesign.h"
#include "game/vegetation/TreeNoise.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace kelvane {
namespace {

// Passes the length explicitly, so a zero byte inside the text reaches the reader instead of
// ending the input.
bool read(const std::string& xml, TreeDesign& d) { return readTreeDesign(xml.data(), xml.size(), d); }

TEST(TreeNoise, SeedZeroDrawsAbout129Of360AndRepeats)
{
    // Pins one value of the noise. Trees are drawn from it, so a change to the hash would change
    // their shapes, and this check would show it.
    EXPECT_NEAR(hashNoise(0, 0, 360), 129.28f, 0.01f);
    EXPECT_EQ(hashNoise(12345, -3, 7), hashNoise(12345, -3, 7));
    EXPECT_NE(hashNoise(1, 0, 1), hashNoise(2, 0, 1));
}

TEST(TreeNoise, DrawsAdvanceTheCounterAndFixedRangesGiveTheirValue)
{
    // A draw uses the counter's present value and then adds one. A fixed range takes a step too,
    // so the second draw here uses 8. Skipping that step would shift the draws that follow it.
    std::int32_t s = 7;
    EXPECT_EQ(draw(ValueRangeF::of(2.5f), s), 2.5f);
    EXPECT_EQ(s, 8);
    const float v = draw(ValueRangeF::between(10, 20), s);
    EXPECT_EQ(v, hashNoise(8, 10, 20));
    EXPECT_EQ(s, 9);
    // The counter must wrap from the largest value to the smallest. Plain signed addition would be
    // undefined there. The smallest value is written as a subtraction because its magnitude
    // doesn't fit in an int literal.
    std::int32_t wrap = 2147483647;
    (void)draw(ValueRangeI::of(1), wrap);
    EXPECT_EQ(wrap, -2147483647 - 1);
}

TEST(TreeNoise, IntegerRangesRoundAndStayInside)
{
    int seen[4] = {};
    for (std::int32_t seed = -500; seed < 500; ++seed) {
        // A copy, because the draw advances the counter and the untouched seed is needed for the
        // comparison below.
        std::int32_t s = seed;
        const std::int32_t v = draw(ValueRangeI::between(1, 3), s);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        ++seen[v];
        // Rounded: the noise plus 0.5, truncated.
        EXPECT_EQ(v, static_cast<std::int32_t>(hashNoise(seed, 1, 3) + 0.5f));
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
    std::int32_t s = 3;
    // The span of this range doesn't fit in 32 bits, and its upper end has no exact float. The
    // test only asks that the draw completes, so the result isn't compared.
    const std::int32_t huge = draw(ValueRangeI::between(-2147483647 - 1, 2147483647), s);
    (void)huge;  // defined, whatever it is
}

TEST(TreeDesignReader, ReadsRangesChildrenAndLeavesInFileOrder)
{
    TreeDesign d;
    ASSERT_TRUE(read(R"(<tree><root ref="3" levels="5"/>
        <branch id="3"><length min="4" max="8"/><radius value="2"/><radiusEnd value="0.25"/>
          <child ref="4" level="-2"><count min="2" max="3"/><pitch value="45"/><levelRange value="5"/></child>
          <leaf level="1"><width value="3"/><axis value="0;3 4"/><red min="10" max="20"/></leaf>
        </branch>
        <branch id="4"><unknown><length value="9"/></unknown></branch></tree>)", d));
    EXPECT_EQ(d.rootId, 3);
    EXPECT_EQ(d.levels, 5);
    ASSERT_EQ(d.branches.size(), 2u);
    const TreeBranchDesign& b = d.branches[0];
    // A min and max pair leaves the range open, while a single `value` makes it fixed and is
    // stored in `min`.
    EXPECT_FALSE(b.length.fixed);
    EXPECT_EQ(b.length.min, 4);
    EXPECT_EQ(b.length.max, 8);
    EXPECT_EQ(b.radius.min, 2);
    ASSERT_EQ(b.children.size(), 1u);
    EXPECT_EQ(b.children[0].branchRef, 4);
    EXPECT_TRUE(b.children[0].relativeLevel.fixed);
    EXPECT_EQ(b.children[0].relativeLevel.min, -2);
    EXPECT_EQ(b.children[0].count.max, 3);
    EXPECT_TRUE(b.children[0].levelRange.holds(5));
    EXPECT_FALSE(b.children[0].levelRange.holds(4));
    EXPECT_FLOAT_EQ(b.children[0].lengthScale.min, 0.6f);  // default kept
    ASSERT_EQ(b.leaves.size(), 1u);
    const TreeLeafDesign& f = b.leaves[0];
    EXPECT_TRUE(f.levelRange.holds(1));
    EXPECT_FALSE(f.levelRange.holds(2));
    EXPECT_TRUE(f.hasAxis);
    EXPECT_FLOAT_EQ(f.axis[0], 0);
    // The axis accepts semicolons and spaces as separators and is scaled to length 1: (0, 3, 4)
    // has length 5, giving 0, 0.6 and 0.8.
    EXPECT_FLOAT_EQ(f.axis[1], 0.6f);
    EXPECT_FLOAT_EQ(f.axis[2], 0.8f);
    EXPECT_EQ(f.red.min, 10);
    // An unknown element is skipped, its contents read as the branch's own.
    EXPECT_EQ(d.branches[1].length.min, 9);
    // Lookup goes by the id in the file, not by position: id 4 is at index 1. An id that no branch
    // has gives null.
    EXPECT_EQ(d.branch(4), &d.branches[1]);
    EXPECT_EQ(d.branch(7), nullptr);
}

TEST(TreeDesignReader, SelfClosingRecordsAreNeverAppended)
{
    TreeDesign d;
    // The root element is still read when self-closing; branches, children and leaves need a
    // closing tag to be kept. The length after the dropped child and leaf must still reach branch
    // 0.
    ASSERT_TRUE(read(R"(<t><root/><branch id="1"/><branch id="0"><child ref="1"/><leaf/>
        <length value="3"/></branch></t>)", d));
    EXPECT_EQ(d.rootId, 0);  // "ref" absent
    ASSERT_EQ(d.branches.size(), 1u);
    EXPECT_EQ(d.branches[0].id, 0);
    EXPECT_TRUE(d.branches[0].children.empty());
    EXPECT_TRUE(d.branches[0].leaves.empty());
    EXPECT_EQ(d.branches[0].length.min, 3);
}

TEST(TreeDesignReader, LoadingAgainAppendsAndResetsTheRoot)
{
    TreeDesign d;
    ASSERT_TRUE(read(R"(<t><root ref="0" levels="3"/><branch id="0"></branch></t>)", d));
    ASSERT_TRUE(read(R"(<t><branch id="1"></branch></t>)", d));
    EXPECT_EQ(d.branches.size(), 2u);
    // Without a root element the id becomes -1, unlike a root without "ref", which gives 0. The
    // level count stays from the first load.
    EXPECT_EQ(d.rootId, -1);
    EXPECT_EQ(d.levels, 3);
}

TEST(TreeDesignReader, BadInputChangesNothing)
{
    // These cover empty and cut-off input, mismatched and repeated tags, a repeated attribute and
    // a zero byte. In the entity case each name holds ten of the one before, from 10 characters in
    // `a` to 100 million in `h`.
    const std::string bad[] = {
        "", "<", "<t><branch id=\"0\">", "<t></u>", "<t a='1' a='2'/>", std::string("<t>\0</t>", 8),
        "<t><branch id=\"0\"></branch></t><t/>", "\xff\xfe<\x00t\x00",
        // An entity that would expand without end.
        "<!DOCTYPE t [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
        "<t a=\"&h;\"/>",
    };
    for (const std::string& text : bad) {
        TreeDesign d;
        // A marker value: a reader that stored or reset the root before finding the error would
        // overwrite it.
        d.rootId = 9;
        EXPECT_FALSE(read(text, d)) << text;
        EXPECT_EQ(d.rootId, 9);
        EXPECT_TRUE(d.branches.empty());
    }
    TreeDesign d;
    // Spaces between tags are well-formed, so only the size limit can refuse this text.
    const std::string tooBig(kMaxTreeDesignBytes + 1, ' ');
    EXPECT_FALSE(read("<t>" + tooBig + "</t>", d));
}

TEST(TreeDesignReader, ExtremeNumbersAreHeldToRange)
{
    TreeDesign d;
    ASSERT_TRUE(read(R"(<t><root ref="99999999999" levels="1000000"/><branch id="-99999999999">
        <length value="nan"/><radius min="1e999" max="-inf"/></branch></t>)", d));
    // Whole numbers too large for 32 bits stop at the nearest limit. Floats that aren't finite
    // become 0 instead, so the radius ends up as 0 to 0 and not as a huge or reversed range.
    EXPECT_EQ(d.rootId, 2147483647);
    EXPECT_EQ(d.levels, kMaxTreeLevels);
    EXPECT_EQ(d.branches[0].id, -2147483647 - 1);
    EXPECT_EQ(d.branches[0].length.min, 0);
    EXPECT_EQ(d.branches[0].radius.min, 0);
    EXPECT_EQ(d.branches[0].radius.max, 0);
}

TEST(TreeDesignReader, DeepNestingReadsQuickly)
{
    // The length sits 20000 unknown elements down and still belongs to branch 0. A reader
    // recursing once per element could run out of stack here, and one that walked all open
    // elements at each tag would take some 200 million steps for the opening tags alone, which the
    // time limit is there to catch.
    std::string deep = "<t><branch id=\"0\">";
    for (int i = 0; i < 20000; ++i) deep += "<x>";
    deep += "<length value=\"5\"/>";
    for (int i = 0; i < 20000; ++i) deep += "</x>";
    deep += "</branch></t>";
    TreeDesign d;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(read(deep, d));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(d.branches[0].length.min, 5);
}

} // namespace
} // namespace kelvane
