/*
 * Parses a spline shape into a Shape that owns one ShapeLine per line block. Shape::parse handles
 * the shape's own keys and hands each nested block to ShapeLine::read. That collects vertices and
 * their numbers first, and turns the numbers into pointers only once the block has ended.
 */
#include "game/ase/AseShape.h"

#include "game/ase/AseBlock.h"
#include "game/ase/AseTokens.h"

#include <cstring>

namespace kelvane::ase {
namespace {

// "*SHAPE_VERTEX_KNOT 3 x y z": the number, then the vertex.
void readNumberedVertex(const char* line, const char* key, std::vector<int>& numbers,
                        std::vector<Vec3>& vertices)
{
    // The caller must have found the key in the line, since the strstr result is used unchecked.
    // The first nextToken then steps over the key itself, so the second yields the number.
    std::size_t pos = static_cast<std::size_t>(std::strstr(line, key) - line);
    nextToken(line, pos);
    numbers.push_back(toInt(nextToken(line, pos)));
    float v[3];
    readVec3(line, pos, v);
    vertices.push_back(Vec3{v[0], v[1], v[2]});
}

void pick(const std::vector<Vec3>& vertices, const std::vector<int>& numbers,
          std::vector<const Vec3*>& out)
{
    // Numbers are zero-based positions in the mixed vertex list: with 3 vertices, 2 picks the last
    // and 3 is dropped.
    for (int n : numbers)
        if (n >= 0 && static_cast<std::size_t>(n) < vertices.size()) out.push_back(&vertices[n]);
}

} // namespace

void ShapeLine::read(File& file)
{
    readBlock(file, [this](const char* line) {
        if (has(line, "*SHAPE_CLOSED"))
            closed = true;
        else if (readInts(line, "*SHAPE_VERTEXCOUNT", 1, &vertexCount)) {
        } else if (has(line, "*SHAPE_VERTEX_KNOT"))
            readNumberedVertex(line, "*SHAPE_VERTEX_KNOT", knotNumbers, vertices);
        else if (has(line, "*SHAPE_VERTEX_INTERP"))
            readNumberedVertex(line, "*SHAPE_VERTEX_INTERP", interpNumbers, vertices);
        return false;
    });
    if (vertexCount < 0 || vertices.size() != static_cast<std::size_t>(vertexCount))
        file.out() << "Problem importing spline verts.\n";
    // This must wait until the vertices are complete, because a growing vector moves its elements
    // and would leave earlier pointers dangling.
    pick(vertices, knotNumbers, knots);
    pick(vertices, interpNumbers, interps);
}

bool Shape::parse(File& file)
{
    readBlock(file, [this, &file](const char* line) {
        if (readName(line) || readParent(line)) return false;
        if (has(line, "*NODE_TM")) return readTransform(file, line);
        // The count is tested before *SHAPE_LINE, which is a substring of its key; in the other
        // order a count line would be taken for a line block.
        if (readInts(line, "*SHAPE_LINECOUNT", 1, &lineCount)) return false;
        if (has(line, "*SHAPE_LINE")) {
            int index = 0;
            readInts(line, "*SHAPE_LINE", 1, &index);
            return nested(file, [&] {
                auto shapeLine = std::make_unique<ShapeLine>(index);
                shapeLine->read(file);
                lines.push_back(std::move(shapeLine));
            });
        }
        return false;
    });
    return true;
}

} // namespace kelvane::ase
