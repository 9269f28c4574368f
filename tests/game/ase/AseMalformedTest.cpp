/*
 * Feeds damaged ASE text to File::load and checks what survives it. Each File is built over a
 * stream for its messages and loaded with flags that choose the blocks to read; the tests then
 * look at its shapes, groups or materials. Cut, over-nested and endless texts mainly have to come
 * back from the read, while the table of damaged shapes also pins the vertices, knots and name
 * that must remain.
 */
#include "game/ase/AseFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

using namespace kelvane::ase;

namespace {

constexpr int kAll = kScene | kMaterials | kGroups | kGeoms | kShapes | kLights | kCameras;

// The shape sits inside a group: with kShapes alone it lands in the file's own list, with kGroups
// it goes to the group instead.
const char* const kValid =
    "*3DSMAX_ASCIIEXPORT\t200\n"
    "*COMMENT \"AsciiExport Version  2,00 - Mon Dec 01 10:00:00 2026\"\n"
    "*SCENE {\n\t*SCENE_FILENAME \"lake.max\"\n\t*SCENE_FIRSTFRAME 0\n}\n"
    "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"Rock\"\n"
    "\t\t*MAP_DIFFUSE {\n\t\t\t*MAP_NAME \"Map 1\"\n\t\t\t*BITMAP \"rock.png\"\n\t\t}\n\t}\n}\n"
    "*GEOMOBJECT {\n\t*NODE_NAME \"Box\"\n\t*MESH {\n\t\t*MESH_NUMVERTEX 1\n\t\t*MESH_NUMFACES 1\n"
    "\t\t*MESH_VERTEX_LIST {\n\t\t\t*MESH_VERTEX 0 1 2 3\n\t\t}\n"
    "\t\t*MESH_FACE_LIST {\n\t\t\t*MESH_FACE 0: A: 0 B: 0 C: 0 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n\t\t}\n"
    "\t}\n}\n"
    "*GROUP \"G\" {\n\t*HELPEROBJECT {\n\t\t*NODE_NAME \"G\"\n\t}\n"
    "\t*SHAPEOBJECT {\n\t\t*NODE_NAME \"Path01\"\n\t\t*NODE_TM {\n\t\t\t*NODE_NAME \"Path01\"\n\t\t\t*TM_POS 0 0 0\n\t\t}\n"
    "\t\t*SHAPE_LINECOUNT 1\n\t\t*SHAPE_LINE 0 {\n\t\t\t*SHAPE_CLOSED\n\t\t\t*SHAPE_VERTEXCOUNT 3\n"
    "\t\t\t*SHAPE_VERTEX_KNOT 0 0.0 0.0 0.0\n\t\t\t*SHAPE_VERTEX_INTERP 1 5.0 5.0 0.0\n"
    "\t\t\t*SHAPE_VERTEX_KNOT 2 10.0 0.0 0.0\n\t\t}\n\t}\n}\n"
    "*LIGHTOBJECT {\n\t*NODE_NAME \"Sun\"\n\t*LIGHT_TYPE Omni\n\t*LIGHT_SETTINGS {\n\t\t*LIGHT_INTENS 1\n\t}\n}\n"
    "*CAMERAOBJECT {\n\t*NODE_NAME \"Cam\"\n\t*CAMERA_SETTINGS {\n\t\t*CAMERA_FOV 0.7\n\t}\n}\n";

// Newlines plus one, so that an unfinished last line counts too; an empty text gives 1.
std::size_t lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n') + 1; }

std::size_t vertexTotal(const File& file)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < file.shapeCount(); ++i)
        for (const auto& line : file.getShape(i)->lines) n += line->vertices.size();
    return n;
}

} // namespace

TEST(AseMalformed, FileCutAtEveryOffsetReadsWithoutFault)
{
    const std::string text = kValid;
    for (int flags : {int(kShapes), kAll}) {
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            std::ostringstream out;
            File file(out);
            // Valid text goes on behind the first cut bytes, so the length, not a terminator, has
            // to end the read. Each vertex takes a line of its own, hence the bound: a declared
            // count must not create vertices that were not read.
            file.load(text.data(), cut, flags);
            EXPECT_LE(vertexTotal(file), lineCount(text.substr(0, cut))) << "cut at " << cut;
        }
    }
}

TEST(AseMalformed, DamagedShapesKeepWhatCanBeRead)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t shapes;
        std::size_t vertices;   // of the first line of the first shape
        std::size_t knots;
        const char* shapeName;
    };
    // Leaves both blocks open, so that a case built on it decides how, or whether, they close.
    const std::string head = "*SHAPEOBJECT {\n*NODE_NAME \"P\"\n*SHAPE_LINE 0 {\n*SHAPE_VERTEXCOUNT 2\n";
    const std::string knots = "*SHAPE_VERTEX_KNOT 0 1 2 3\n*SHAPE_VERTEX_KNOT 1 4 5 6\n";
    // A vertex whose number is out of range is kept but gets no knot entry: numbers 7 and -1 give
    // 2 vertices and 0 knots. A missing number reads as 0, so the bare key and the key with 1
    // still name vertices 0 and 1. The brace behind 400 spaces is lost, so the block stays open
    // and a third vertex joins, beyond the declared 2.
    const Case cases[] = {
        {"well formed", head + knots + "}\n}\n", 1, 2, 2, "P"},
        {"no closing braces", head + knots, 1, 2, 2, "P"},
        {"extra closing braces", head + knots + "}\n}\n}\n}\n}\n", 1, 2, 2, "P"},
        {"extra opening braces", head + "{\n{\n" + knots + "}\n", 1, 2, 2, "P"},
        {"knot numbers out of range",
         head + "*SHAPE_VERTEX_KNOT 7 1 2 3\n*SHAPE_VERTEX_KNOT -1 4 5 6\n}\n}\n", 1, 2, 0, "P"},
        {"huge knot number", head + "*SHAPE_VERTEX_KNOT 99999999999999999999 1 2 3\n}\n}\n", 1, 1, 0, "P"},
        {"missing numbers", head + "*SHAPE_VERTEX_KNOT\n*SHAPE_VERTEX_KNOT 1\n}\n}\n", 1, 2, 2, "P"},
        {"name without quotes",
         "*SHAPEOBJECT {\n*NODE_NAME Path\n*SHAPE_LINE 0 {\n" + knots + "}\n}\n", 1, 2, 2, ""},
        {"name without closing quote",
         "*SHAPEOBJECT {\n*NODE_NAME \"Path 1\n*SHAPE_LINE 0 {\n" + knots + "}\n}\n", 1, 2, 2, "Path_1"},
        {"line of 255 characters and more",
         head + std::string(300, 'x') + "*SHAPE_VERTEX_KNOT 9 9 9 9\n" + knots + "}\n}\n", 1, 2, 2, "P"},
        {"closing brace beyond 255 characters",
         head + knots + std::string(400, ' ') + "}\n*SHAPE_VERTEX_KNOT 2 7 8 9\n}\n}\n", 1, 3, 3, "P"},
        {"zero byte in a line", head + std::string("*SHAPE_VERTEX_KNOT 0 1\0 2 3\n", 27) + "}\n}\n", 1, 1, 1, "P"},
        {"carriage returns", "*SHAPEOBJECT {\r\n*NODE_NAME \"P\"\r\n*SHAPE_LINE 0 {\r\n"
                             "*SHAPE_VERTEX_KNOT 0 1 2 3\r\n}\r\n}\r\n", 1, 1, 1, "P"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        File file(out);
        file.load(c.text, kShapes);
        // This assert and the one on lines guard the accesses by index after them; a failure ends
        // the whole table.
        ASSERT_EQ(file.shapeCount(), c.shapes) << c.name;
        const Shape* shape = file.getShape(0);
        EXPECT_EQ(shape->name, c.shapeName) << c.name;
        ASSERT_FALSE(shape->lines.empty()) << c.name;
        EXPECT_EQ(shape->lines[0]->vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(shape->lines[0]->knots.size(), c.knots) << c.name;
    }
}

TEST(AseMalformed, DeepNestingIsBoundedAndDoesNotExhaustTheStack)
{
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "*GROUP \"g\" {\n";
    text += "*SHAPEOBJECT {\n*NODE_NAME \"Deep\"\n}\n";
    std::ostringstream out;
    File file(out);
    file.load(text, kAll);
    // Asks for the outermost group alone; how deep the reader follows is left open.
    EXPECT_FALSE(file.groups.empty());

    std::string maps = "*MATERIAL_LIST {\n*MATERIAL 0 {\n";
    // Two blocks a turn make 200000 levels, yet one material is expected: submaterials must not
    // reach the top-level list.
    for (int i = 0; i < 100000; ++i) maps += "*MAP_GENERIC {\n*SUBMATERIAL 1 {\n";
    File materials(out);
    materials.load(maps, kAll);
    EXPECT_EQ(materials.materials.size(), 1u);
}

TEST(AseMalformed, LongLinesWithoutLineEndsEndTheRead)
{
    // One line of 1114126 characters. The load still succeeds, because a text without a version
    // key is no error.
    const std::string text = std::string(1 << 20, 'a') + "*SHAPEOBJECT {" + std::string(1 << 16, '{');
    std::ostringstream out;
    File file(out);
    EXPECT_TRUE(file.load(text, kAll));
    EXPECT_EQ(file.shapeCount(), 0u) << "the key lies past the 255 characters kept of the line";
}
