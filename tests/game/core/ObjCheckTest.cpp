// The OBJ reader in front of the engine's: what it passes, and the first
// line it refuses with what is wrong there.
#include "game/core/ObjCheck.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace kelvane;

namespace {

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// The length goes along with the pointer, so a text with a NUL byte inside reaches the check whole
// instead of ending at that byte.
MeshTextCheck check(const std::string& text) { return checkObjText(text.data(), text.size()); }

// A test name from a case's description.
std::string nameOf(const char* what)
{
    // GoogleTest accepts only letters, digits and underscores in a parameter's name, and the names
    // within a suite must differ. "CR LF and CR" becomes "CR_LF_and_CR", so two descriptions that
    // differ only in punctuation would collide.
    std::string name;
    // The cast keeps a char with its high bit set from reaching isalnum as a negative number, for
    // which its behaviour is undefined.
    for (const char* c = what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// A text the check must accept. The expected counts cover only the v and f statements that were
// read, not vt, vn, l or p.
struct Passed {
    const char* what;
    std::string text;
    std::size_t vertices, faces;
};

class ObjPasses : public ::testing::TestWithParam<Passed> {};

TEST_P(ObjPasses, WithItsCounts)
{
    const MeshTextCheck c = check(GetParam().text);
    // A failure prints the check's own words, so a wrongly refused text shows the line and the
    // reason at once.
    EXPECT_TRUE(c.ok) << describe(c);
    EXPECT_EQ(c.vertices, GetParam().vertices);
    EXPECT_EQ(c.faces, GetParam().faces);
}

// The counts follow from the text. "Every corner form" has four f lines over three vertices, hence
// 3 and 4, while its vt and vn lines add nothing. Counting back, -3 of three vertices is the first
// one. The indented "v 9 9 9" is passed over, so that case still counts 3 vertices and not 4.
INSTANTIATE_TEST_SUITE_P(
    Meshes, ObjPasses,
    ::testing::Values(
        Passed{"a triangle", kTriangle + "f 1 2 3\n", 3, 1},
        Passed{"every corner form", kTriangle + "vt 0 0\nvt 1 0\nvt 0.5\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\nf 1//1 2//1 3//1\nf 1/1 2/2 3/3\nf 1/ 2// 3\n", 3, 4},
        Passed{"indices counted back from the last", kTriangle + "vt 0 0\nf -3/-1 -2/-1 -1/-1\n", 3, 1},
        Passed{"a quad and a vertex with w", "v 0 0 0 1\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", 4, 1},
        Passed{"numbers in every notation", "v -1.5 +2. .25\nv 1e3 -2.5E-2 0\nv 0 1 0\nf 1 2 3\n", 3, 1},
        Passed{"names, groups, smoothing, comments, blank lines",
               "# made by hand\nmtllib boat.mtl\no hull\ng deck\ns off\nusemtl paint\n\n\n" + kTriangle + "s 1\nf 1 2 3\nl 1 2\np 1\nvp 0.5\n", 3, 1},
        Passed{"CR LF and CR line ends, tabs between words", "v 0 0 0\r\nv 1\t0 0\r\nv 0 1 0\rf 1\t2 3\r\n", 3, 1},
        Passed{"an indented first line, which the engine skips", "  v 9 9 9\n" + kTriangle + "f 1 2 3\n", 3, 1},
        Passed{"a header that keeps its promise", "# 3 vertices, 1 faces\n" + kTriangle + "f 1 2 3\n", 3, 1},
        Passed{"UTF-8 in comments and names", "# Käpt'n\ng Böö\n" + kTriangle + "f 1 2 3\n", 3, 1}),
    [](const ::testing::TestParamInfo<Passed>& info) { return nameOf(info.param.what); });

// A text the check must refuse, together with the place and the reason it has to give.
struct Refused {
    const char* what;
    std::string text;
    std::size_t line;     // 0: the file as a whole
    const char* problem;  // a part of what the check says
};

class ObjRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(ObjRefused, AtItsLine)
{
    const MeshTextCheck c = check(GetParam().text);
    EXPECT_FALSE(c.ok) << GetParam().what;
    EXPECT_EQ(c.line, GetParam().line) << describe(c);
    // The expected problem is looked for as a substring, so the wording around it may change
    // without breaking a case, but the quoted part may not.
    EXPECT_NE(c.problem.find(GetParam().problem), std::string::npos) << describe(c);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, ObjRefused,
    ::testing::Values(
        Refused{"a vertex index past the end", kTriangle + "f 1 2 9999999\n", 4, "names vertex 9999999 of the 3 read so far"},
        Refused{"a face before its vertices", "v 0 0 0\nf 1 2 3\nv 1 0 0\nv 0 1 0\n", 2, "names vertex 2 of the 1"},
        Refused{"counted back past the first", kTriangle + "f -4 -2 -1\n", 4, "names vertex -4 of the 3"},
        Refused{"index zero", kTriangle + "f 0 1 2\n", 4, "names vertex 0"},
        Refused{"a texture coordinate past the end", kTriangle + "vt 0 0\nf 1/2 2/1 3/1\n", 5, "texture coordinate 2 of the 1"},
        Refused{"a normal that was never read", kTriangle + "f 1//1 2//1 3//1\n", 4, "normal 1 of the 0"},
        Refused{"a corner without its vertex", kTriangle + "vt 0 0\nf /1 2 3\n", 5, "without its vertex"},
        Refused{"sixteen characters of index", kTriangle + "f 0000000000000001 2 3\n", 4, "malformed vertex index"},
        Refused{"letters in an index", kTriangle + "f 1x 2 3\n", 4, "malformed vertex index"},
        Refused{"a minus inside an index", kTriangle + "f 1-2 2 3\n", 4, "malformed vertex index"},
        Refused{"a minus alone", kTriangle + "f - 2 3\n", 4, "malformed vertex index"},
        Refused{"four indices in a corner", kTriangle + "f 1/1/1/1 2 3\n", 4, "more than three indices"},
        Refused{"a face of two corners", kTriangle + "f 1 2\n", 4, "fewer than three corners"},
        Refused{"a face of no corners", kTriangle + "f\n", 4, "fewer than three corners"},
        Refused{"a vertex of two numbers", "v 0 0\n", 1, "too few numbers"},
        Refused{"a vertex with a word", "v 0 0 zero\n", 1, "not one of its numbers"},
        Refused{"a vertex of five numbers", "v 0 0 0 1 2\n", 1, "not one of its numbers"},
        Refused{"a normal of two numbers", kTriangle + "vn 0 1\n", 4, "too few numbers"},
        Refused{"a tab after the v", "v\t0 0 0\n", 1, "not followed by a blank"},
        Refused{"an unknown statement", kTriangle + "curv 0 1 1 2\n", 4, "unknown statement \"curv\""},
        Refused{"a keyword that only begins as one", kTriangle + "face 1 2 3\n", 4, "unknown statement \"face\""},
        Refused{"mtllib without a name", "mtllib\n" + kTriangle + "f 1 2 3\n", 1, "mtllib without a name"},
        Refused{"a NUL byte", kTriangle + std::string("f 1 2\0 3\n", 9), 4, "control byte 0x00"},
        Refused{"random bytes", std::string("\x8f\x02\xff\x10zq", 6), 1, "control byte 0x02"},
        Refused{"the last line without its end", kTriangle + "f 1 2 3\nf 1 2", 5, "no line end"},
        Refused{"an empty file", "", 0, "empty"},
        Refused{"no faces", kTriangle, 0, "no faces"},
        Refused{"cut at a line end, short of its header", "# 3 vertices, 2 faces\n" + kTriangle + "f 1 2 3\n", 0,
                "1 faces where its header promises 3 and 2"},
        Refused{"line numbers count CR LF once", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\n\r\nf 1 2 4\r\n", 5, "vertex 4"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return nameOf(info.param.what); });

TEST(MtlCheck, TextPassesAndBytesOrACutEndDoNot)
{
    const std::string good = "newmtl paint\nKd 1 0 0\nmap_Kd paint.png\n";
    EXPECT_TRUE(checkMtlText(good.data(), good.size()).ok);
    EXPECT_TRUE(checkMtlText("", 0).ok);  // the engine skips an empty one
    const std::string cut = "newmtl paint\nKd 1 0";
    const MeshTextCheck c = checkMtlText(cut.data(), cut.size());
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.line, 2u);
    // Eleven counts every character, the NUL and the final line end included. Without it the
    // string would be just "newmtl a".
    const std::string nul("newmtl a\0b\n", 11);
    EXPECT_FALSE(checkMtlText(nul.data(), nul.size()).ok);
}

// Only the first word after mtllib becomes a file name, so "extra" is dropped while the folder in
// "sub/b.mtl" stays. The names keep the order of their statements.
TEST(ObjCheck, TheMaterialFilesAreNamedAsWritten)
{
    const MeshTextCheck c = check("mtllib a.mtl\nmtllib sub/b.mtl extra\n" + kTriangle + "f 1 2 3\n");
    // An assertion rather than an expectation, so that the list is compared only for a text that
    // passed.
    ASSERT_TRUE(c.ok) << describe(c);
    EXPECT_EQ(c.materialFiles, (std::vector<std::string>{"a.mtl", "sub/b.mtl"}));
}

} // namespace
