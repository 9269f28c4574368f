/*
 * Checks what a well-formed ASE text turns into: fields, vertex order, messages and return value.
 * Most tests go through Loaded, which loads a text on construction and keeps the File beside the
 * stream that caught its messages, so both can be compared afterwards. The last two tests call the
 * token readers directly, where the rules for quoted values and for missing numbers show without a
 * file around them.
 */
#include "game/ase/AseFile.h"
#include "game/ase/AseTokens.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace kelvane::ase;

namespace {

// The stream is declared before the file because members are built in that order and the file is
// handed the stream; on destruction the file goes first.
struct Loaded {
    std::ostringstream out;
    File file{out};
    bool ok = false;
    Loaded(const std::string& text, int flags) { ok = file.load(text, flags); }
};

// Holds keys that begin other keys (SHAPE_LINE and SHAPE_LINECOUNT, TM_SCALE, TM_SCALEAXIS and
// TM_SCALEAXISANG), a second NODE_NAME inside the transform, and an interpolation vertex between
// knots.
const char* const kPath =
    "*3DSMAX_ASCIIEXPORT\t200\n"
    "*COMMENT \"Made #2\"\n"
    "*SHAPEOBJECT {\n"
    "\t*NODE_NAME \"Path.01\"\n"
    "\t*NODE_TM {\n"
    "\t\t*NODE_NAME \"Path.01\"\n"
    "\t\t*TM_POS 1.5 2.5 3.5\n"
    "\t\t*TM_SCALE 2 2 2\n"
    "\t\t*TM_SCALEAXIS 0 1 0\n"
    "\t\t*TM_SCALEAXISANG 0.5\n"
    "\t}\n"
    "\t*SHAPE_LINECOUNT 1\n"
    "\t*SHAPE_LINE 0 {\n"
    "\t\t*SHAPE_CLOSED\n"
    "\t\t*SHAPE_VERTEXCOUNT 4\n"
    "\t\t*SHAPE_VERTEX_KNOT 0 10.0 20.0 0.0\n"
    "\t\t*SHAPE_VERTEX_INTERP 1 15.0 25.0 0.0\n"
    "\t\t*SHAPE_VERTEX_KNOT 2 30.0 40.0 0.0\n"
    "\t\t*SHAPE_VERTEX_KNOT 3 50.0 60.0 1.0\r\n"
    "\t}\n"
    "}\n";

} // namespace

TEST(AseShape, ReadsVersionCommentNameAndVerticesInFileOrder)
{
    Loaded l(kPath, kShapes);
    EXPECT_TRUE(l.ok);
    EXPECT_FLOAT_EQ(l.file.version, 200.f);
    EXPECT_EQ(l.file.comment, "Made _2");
    ASSERT_EQ(l.file.shapeCount(), 1u);
    const Shape* shape = l.file.getShape(0);
    EXPECT_EQ(shape->name, "Path_01");
    EXPECT_EQ(shape->lineCount, 1);
    ASSERT_EQ(shape->lines.size(), 1u) << "the line count key must not open a line block";
    const ShapeLine& line = *shape->lines[0];
    EXPECT_TRUE(line.closed);
    ASSERT_EQ(line.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(line.vertices[1].x, 15.f) << "interpolation vertices stay in file order";
    EXPECT_FLOAT_EQ(line.vertices[3].y, 60.f);
    EXPECT_FLOAT_EQ(line.vertices[3].z, 1.f);
    ASSERT_EQ(line.knots.size(), 3u);
    // Knots point into the vertices vector, so they have to be set once it has stopped growing; a
    // later reallocation would leave them dangling. The third knot is the fourth vertex, because
    // vertex 1 is an interpolation vertex.
    EXPECT_EQ(line.knots[2], &line.vertices[3]);
    ASSERT_EQ(line.interps.size(), 1u);
    EXPECT_EQ(line.interps[0], &line.vertices[1]);
    EXPECT_EQ(l.file.getShape(1), nullptr);
    // The comment is printed after its characters were replaced, so the message shows the
    // underscore.
    EXPECT_EQ(l.out.str(),
              "ASCII export version number is 200.\n"
              "Export comment is \"Made _2\".\n\n"
              "Spline shape Path_01 imported.\n");
}

TEST(AseShape, LineEndsOfEveryKindReadTheSame)
{
    // kPath written with LF (one of its lines ends in CR LF already).
    std::string lf = kPath;
    // Erases the CR alone and leaves its LF, until no pair is left.
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    auto withEnds = [&lf](const char* end) {
        std::string text;
        for (char c : lf) text += c == '\n' ? std::string(end) : std::string(1, c);
        return text;
    };
    Loaded reference(lf, kShapes);
    ASSERT_EQ(reference.file.shapeCount(), 1u);
    const ShapeLine& expected = *reference.file.getShape(0)->lines[0];
    // With LF CR, every line after the first begins with a stray CR, which must not hide its key.
    for (const char* end : {"\r\n", "\r", "\n\r"}) {
        SCOPED_TRACE(end[0] == '\n' ? "LF CR" : end[1] ? "CR LF" : "CR");
        Loaded l(withEnds(end), kShapes);
        EXPECT_TRUE(l.ok);
        EXPECT_FLOAT_EQ(l.file.version, 200.f);
        EXPECT_EQ(l.file.comment, "Made _2");
        EXPECT_EQ(l.out.str(), reference.out.str());
        ASSERT_EQ(l.file.shapeCount(), 1u);
        const Shape* shape = l.file.getShape(0);
        EXPECT_EQ(shape->name, "Path_01");
        ASSERT_EQ(shape->lines.size(), 1u);
        const ShapeLine& line = *shape->lines[0];
        EXPECT_EQ(line.closed, expected.closed);
        ASSERT_EQ(line.vertices.size(), expected.vertices.size());
        for (std::size_t i = 0; i < line.vertices.size(); ++i) {
            EXPECT_FLOAT_EQ(line.vertices[i].x, expected.vertices[i].x) << i;
            EXPECT_FLOAT_EQ(line.vertices[i].y, expected.vertices[i].y) << i;
            EXPECT_FLOAT_EQ(line.vertices[i].z, expected.vertices[i].z) << i;
        }
        // The numbers are compared rather than knots and interps, which hold addresses inside each
        // file's own vertices and so differ between two files.
        EXPECT_EQ(line.knotNumbers, expected.knotNumbers);
        EXPECT_EQ(line.interpNumbers, expected.interpNumbers);
    }
}

TEST(AseShape, TransformKeysThatBeginOtherKeysFillOnlyTheirOwnField)
{
    Loaded l(kPath, kShapes);
    const NodeTM& tm = *l.file.getShape(0)->transforms.at(0);
    EXPECT_EQ(tm.name, "Path_01");
    EXPECT_FLOAT_EQ(tm.pos[2], 3.5f);
    // Matching by prefix would let the axis line \"0 1 0\" overwrite the scale of 2 with 0, and
    // the angle line put 0.5 into the first axis component.
    EXPECT_FLOAT_EQ(tm.scale[0], 2.f) << "the scale axis line must leave scale alone";
    EXPECT_FLOAT_EQ(tm.scaleAxis[1], 1.f);
    EXPECT_FLOAT_EQ(tm.scaleAxis[0], 0.f) << "the scale axis angle line must leave the axis alone";
    EXPECT_FLOAT_EQ(tm.scaleAxisAngle, 0.5f);
}

TEST(AseShape, VersionLinesAndTheirMessages)
{
    struct Case {
        const char* text;
        bool ok;
        const char* out;
    };
    // A version key without a readable number fails the load and prints the warning. A text
    // without the key, even an empty one, succeeds in silence.
    const Case cases[] = {
        {"*3DSMAX_ASCIIEXPORT 200\n", true, "ASCII export version number is 200.\n"},
        {"*3DSMAX_ASCIIEXPORT 2.5\n", true, "ASCII export version number is 2.5.\n"},
        {"*3DSMAX_ASCIIEXPORT\n", false,
         "\nASCII export version number could not be determined.\nAre you sure this is a valid ASE file?\n\n"},
        {"*3DSMAX_ASCIIEXPORT abc\n", false,
         "\nASCII export version number could not be determined.\nAre you sure this is a valid ASE file?\n\n"},
        {"", true, ""},
        {"no keys here\n", true, ""},
    };
    for (const Case& c : cases) {
        Loaded l(c.text, kShapes);
        EXPECT_EQ(l.ok, c.ok) << c.text;
        EXPECT_EQ(l.out.str(), c.out) << c.text;
    }
}

TEST(AseShape, ShapesAreStillReadWhenTheVersionIsMissing)
{
    std::string text = kPath;
    // The first \"200\" in the text is the version number, so the key stays with no value behind
    // it.
    text.replace(text.find("200"), 3, "");
    Loaded l(text, kShapes);
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.file.shapeCount(), 1u);
}

TEST(AseShape, MissingTextReportsThatTheInputCouldNotBeOpened)
{
    std::ostringstream out;
    File file(out);
    // The null pointer decides, not the length, which is deliberately not zero.
    EXPECT_FALSE(file.load(nullptr, 10, kShapes));
    EXPECT_EQ(out.str(), "\nCouldn't open input file!\n\n");
}

TEST(AseShape, VertexCountMismatchIsReportedAndTheVerticesKept)
{
    const char* text =
        "*SHAPEOBJECT {\n*NODE_NAME \"Line 01\"\n*SHAPE_LINE 0 {\n*SHAPE_VERTEXCOUNT 4\n"
        "*SHAPE_VERTEX_KNOT 0 1 2 3\n*SHAPE_VERTEX_KNOT 1 4 5 6\n*SHAPE_VERTEX_KNOT 2 7 8 9\n}\n}\n";
    // Four vertices are declared and three given: the mismatch message comes before the import
    // message, and the load still counts as a success.
    Loaded l(text, kShapes);
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.out.str(), "Problem importing spline verts.\nSpline shape Line_01 imported.\n");
    EXPECT_EQ(l.file.getShape(0)->lines.at(0)->vertices.size(), 3u);
}

TEST(AseShape, WithOnlyTheShapesFlagOtherBlocksGiveNothingAndNestedShapesAreFound)
{
    const char* text =
        "*GEOMOBJECT {\n*NODE_NAME \"Box\"\n*MESH {\n*MESH_NUMVERTEX 0\n}\n}\n"
        "*LIGHTOBJECT {\n*NODE_NAME \"Sun\"\n*LIGHT_TYPE Omni\n}\n"
        "*GROUP \"Set\" {\n*HELPEROBJECT {\n*NODE_NAME \"Set\"\n}\n"
        "*SHAPEOBJECT {\n*NODE_NAME \"Inner\"\n*SHAPE_LINE 0 {\n*SHAPE_VERTEXCOUNT 1\n"
        "*SHAPE_VERTEX_KNOT 0 1 2 3\n}\n}\n}\n";
    Loaded shapesOnly(text, kShapes);
    EXPECT_EQ(shapesOnly.out.str(), "Spline shape Inner imported.\n");
    EXPECT_EQ(shapesOnly.file.shapeCount(), 1u);
    EXPECT_TRUE(shapesOnly.file.groups.empty());
    EXPECT_TRUE(shapesOnly.file.objects.geoms.empty());

    // With kGroups added, the shape moves from the file's list into the group's objects, so
    // shapeCount drops from 1 to 0. A group reports itself after its contents, hence the order of
    // the messages.
    Loaded grouped(text, kShapes | kGroups);
    EXPECT_EQ(grouped.file.shapeCount(), 0u);
    ASSERT_EQ(grouped.file.groups.size(), 1u);
    EXPECT_EQ(grouped.file.groups[0]->name, "Set");
    EXPECT_EQ(grouped.file.groups[0]->objects.shapes.size(), 1u);
    ASSERT_NE(grouped.file.groups[0]->helper, nullptr);
    EXPECT_EQ(grouped.out.str(), "Spline shape Inner imported.\nGroup Set imported.\n");
}

TEST(AseShape, QuotedValuesReplaceTheCharactersOfTheirSet)
{
    struct Case {
        const char* key;
        const char* line;
        const char* set;
        const char* value;
    };
    // Each character of the set becomes an underscore, and the sets differ: a name loses its dots
    // and spaces, while a path keeps its colon, dot and space but not '#'. A backslash is doubled
    // in names and paths alike. A value without quotes gives an empty string, and one without a
    // closing quote ends at the CR.
    const Case cases[] = {
        {"*NODE_NAME", "*NODE_NAME \"a.b:c,d*e+f-g~h#i j\"", kNameSet, "a_b_c_d_e_f_g_h_i_j"},
        {"*NODE_NAME", "*NODE_NAME \"a\\b\"", kNameSet, "a\\\\b"},
        {"*BITMAP", "*BITMAP \"C:\\maps\\a #1.png\"", kPathSet, "C:\\\\maps\\\\a _1.png"},
        {"*COMMENT", "*COMMENT \"x.y #z\"", kCommentSet, "x.y _z"},
        {"*NODE_NAME", "*NODE_NAME Line01", kNameSet, ""},
        {"*NODE_NAME", "*NODE_NAME \"Line 01\r", kNameSet, "Line_01"},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged";
        // True means that the key matched, not that a value was found; the starting text shows
        // that even an empty result is written.
        EXPECT_TRUE(readQuoted(c.line, c.key, out, c.set)) << c.line;
        EXPECT_EQ(out, c.value) << c.line;
    }
    std::string out = "unchanged";
    // On another key the caller's string is left as it was.
    EXPECT_FALSE(readQuoted("*NODE_PARENT \"x\"", "*NODE_NAME", out, kNameSet));
    EXPECT_EQ(out, "unchanged");
}

TEST(AseShape, NumbersMissingOrNotNumericReadAsZero)
{
    int ints[3] = {7, 7, 7};
    // The 7s show which entries are written: all three are, the unreadable and the missing one as
    // 0.
    EXPECT_TRUE(readInts("*INHERIT_POS 1 x", "*INHERIT_POS", 3, ints));
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 0);
    EXPECT_EQ(ints[2], 0);
    // Too large a number stops at the greatest int instead of wrapping.
    EXPECT_TRUE(readInts("*N 99999999999999999999", "*N", 1, ints));
    EXPECT_EQ(ints[0], 2147483647);
    float floats[2] = {7.f, 7.f};
    EXPECT_FALSE(readFloats("*OTHER 1 2", "*TM_POS", 2, floats));
    EXPECT_FLOAT_EQ(floats[0], 7.f);
    std::vector<int> groups;
    // An empty field adds nothing to a list, unlike a missing number in readInts, which becomes 0.
    readIntList("1,2,,30", groups);
    EXPECT_EQ(groups, (std::vector<int>{1, 2, 30}));
}
