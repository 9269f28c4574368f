/*
 * Fills a geometry object from its block: node data, shadow and blur settings, a mesh and the
 * animation keys. Geom::parse goes through the object's lines and hands the mesh and animation
 * blocks to Mesh::read and Anim::read, which append to their lists in file order. The mesh's
 * declared counts are compared with its lists after a list block has been read; a mismatch is
 * printed and changes nothing else.
 */
#include "game/ase/AseGeom.h"

#include "game/ase/AseBlock.h"
#include "game/ase/AseTokens.h"

#include <cstring>

namespace kelvane::ase {
namespace {

// Position after `key` and the entry number that follows it.
std::size_t valuesAfter(const char* line, const char* key)
{
    // The key must be in the line; callers test for it with has first. For "*MESH_VERTEX 12 1.5 0
    // 2" the 12 is skipped and the values start at 1.5.
    std::size_t pos = static_cast<std::size_t>(std::strstr(line, key) - line) + std::strlen(key);
    nextToken(line, pos);
    return pos;
}

Vec3 vec3After(const char* line, const char* key)
{
    std::size_t pos = valuesAfter(line, key);
    float v[3];
    readVec3(line, pos, v);
    return Vec3{v[0], v[1], v[2]};
}

// The entry number is dropped: "*MESH_TFACE 4 10 11 12" gives {10, 11, 12}.
std::array<int, 3> ints3After(const char* line, const char* key)
{
    std::size_t pos = valuesAfter(line, key);
    std::array<int, 3> v{};
    for (int& x : v) x = toInt(nextToken(line, pos));
    return v;
}

// Compared as long long, so a negative declared count never matches a list. The count line has to
// come before its list, or expected is still 0 and a filled list is reported.
template <typename List>
void checkCount(File& file, const List& list, long long expected, const char* message)
{
    if (static_cast<long long>(list.size()) != expected) file.out() << message << '\n';
}

// A list block whose entry lines each give one value by `take`.
template <typename Take>
void readList(File& file, const char* key, Take&& take)
{
    readBlock(file, [&](const char* line) {
        if (has(line, key)) take(line);
        return false;
    });
}

// Reads the line by position. After the entry number come six pairs of label and value, so "A: 7
// B: 8" gives a = 7 and b = 8. The next token is skipped as the smoothing key, and the one behind
// it holds the group list.
Face readFace(const char* line)
{
    Face face;
    std::size_t pos = valuesAfter(line, "*MESH_FACE");
    int* fields[] = {&face.a, &face.b, &face.c, &face.ab, &face.bc, &face.ca};
    for (int* field : fields) {
        nextToken(line, pos);
        *field = toInt(nextToken(line, pos));
    }
    nextToken(line, pos);
    readIntList(nextToken(line, pos), face.smoothingGroups);
    // Looked up by key and not by position, so it does not depend on how many tokens the smoothing
    // part took.
    readInts(line, "*MESH_MTLID", 1, &face.materialId);
    return face;
}

// The three rows of an entry must follow it directly: they are read straight from the stream, so
// readBlock does not see them. It still counts the entry's own braces, which is why the callback
// returns false.
void readFaceMaps(File& file, std::vector<std::array<int, 9>>& maps)
{
    Stream& in = file.stream();
    readBlock(file, [&](const char* line) {
        if (!has(line, "*MESH_FACEMAP") || has(line, "*MESH_FACEMAPVERT")) return false;
        std::array<int, 9> map{};
        for (int row = 0; row < 3 && !in.eof(); ++row) {
            in.readLine();
            // Row 2 fills elements 6 to 8. If the text ends early, the rows not reached stay 0 and
            // the map is still added.
            readInts(in.line(), "*MESH_FACEMAPVERT", 3, &map[3 * row]);
        }
        maps.push_back(map);
        return false;
    });
}

void readNormals(File& file, Mesh& mesh)
{
    readBlock(file, [&](const char* line) {
        if (has(line, "*MESH_VERTEXNORMAL"))
            mesh.vertexNormals.push_back(vec3After(line, "*MESH_VERTEXNORMAL"));
        else if (has(line, "*MESH_FACENORMAL"))
            mesh.faceNormals.push_back(vec3After(line, "*MESH_FACENORMAL"));
        return false;
    });
    // Three vertex normals are expected for each face, so 12 faces need 36. 3LL makes the product
    // a long long, which a large face count cannot overflow.
    checkCount(file, mesh.vertexNormals, 3LL * mesh.faceCount, "Problem importing vertex normals.");
    checkCount(file, mesh.faceNormals, mesh.faceCount, "Problem importing face normals.");
}

} // namespace

// Entry numbers are not stored, so a list index matches the file's numbering only if the entries
// come in order from 0. A list that nested refuses stays empty and is not checked; its lines then
// pass through here without being stored.
void Mesh::read(File& file)
{
    readBlock(file, [this, &file](const char* line) {
        if (readInts(line, "*TIMEVALUE", 1, &timeValue)) return false;
        if (readInts(line, "*MESH_NUMVERTEX", 1, &vertexCount)) return false;
        if (readInts(line, "*MESH_NUMFACES", 1, &faceCount)) return false;
        if (has(line, "*MESH_VERTEX_LIST"))
            return nested(file, [&] {
                readList(file, "*MESH_VERTEX", [&](const char* l) { vertices.push_back(vec3After(l, "*MESH_VERTEX")); });
                checkCount(file, vertices, vertexCount, "Problem importing verts.");
            });
        if (has(line, "*MESH_FACE_LIST"))
            return nested(file, [&] {
                readList(file, "*MESH_FACE", [&](const char* l) {
                    faces.push_back(readFace(l));
                    const int groups = static_cast<int>(faces.back().smoothingGroups.size());
                    // Holds the length of the longest smoothing list so far, not the number of
                    // different groups.
                    if (groups > maxSmoothingGroups) maxSmoothingGroups = groups;
                });
                checkCount(file, faces, faceCount, "Problem importing faces.");
            });
        if (has(line, "*MESH_FACEMAPLIST"))
            return nested(file, [&] {
                readFaceMaps(file, faceMaps);
                checkCount(file, faceMaps, faceCount, "Problem importing face maps.");
            });
        if (readInts(line, "*MESH_NUMTVERTEX", 1, &texVertexCount)) return false;
        if (has(line, "*MESH_TVERTLIST"))
            return nested(file, [&] {
                readList(file, "*MESH_TVERT", [&](const char* l) { texVertices.push_back(vec3After(l, "*MESH_TVERT")); });
                checkCount(file, texVertices, texVertexCount, "Problem importing texture verts.");
            });
        if (readInts(line, "*MESH_NUMTVFACES", 1, &texFaceCount)) return false;
        if (has(line, "*MESH_TFACELIST"))
            return nested(file, [&] {
                readList(file, "*MESH_TFACE", [&](const char* l) { texFaces.push_back(ints3After(l, "*MESH_TFACE")); });
                checkCount(file, texFaces, texFaceCount, "Problem importing texture faces.");
            });
        if (readInts(line, "*MESH_NUMCVERTEX", 1, &colorVertexCount)) return false;
        if (has(line, "*MESH_CVERTLIST"))
            return nested(file, [&] {
                readList(file, "*MESH_VERTCOL", [&](const char* l) { vertexColors.push_back(vec3After(l, "*MESH_VERTCOL")); });
                checkCount(file, vertexColors, colorVertexCount, "Problem importing vertex colors.");
            });
        if (readInts(line, "*MESH_NUMCVFACES", 1, &colorFaceCount)) return false;
        if (has(line, "*MESH_CFACELIST"))
            return nested(file, [&] {
                readList(file, "*MESH_CFACE", [&](const char* l) { colorFaces.push_back(ints3After(l, "*MESH_CFACE")); });
                checkCount(file, colorFaces, colorFaceCount, "Problem importing face colors.");
            });
        if (has(line, "*MESH_NORMALS")) return nested(file, [&] { readNormals(file, *this); });
        return false;
    });
}

// Blocks inside this one get no reader of their own: readBlock counts their braces and passes
// their lines here, so keys are found at any depth.
void Anim::read(File& file)
{
    readBlock(file, [this](const char* line) {
        if (readQuoted(line, "*NODE_NAME", name, kNameSet)) return false;
        std::size_t pos = 0;
        if (const char* at = std::strstr(line, "*CONTROL_BEZIER_POS_KEY")) {
            pos = static_cast<std::size_t>(at - line) + std::strlen("*CONTROL_BEZIER_POS_KEY");
            PosKey key;
            // No entry number follows these keys, so the first token is already the time. A
            // position key takes 11 tokens: time, nine values and flags.
            key.time = toInt(nextToken(line, pos));
            for (float& v : key.values) v = toFloat(nextToken(line, pos));
            key.flags = toInt(nextToken(line, pos));
            posKeys.push_back(key);
        } else if (const char* at = std::strstr(line, "*CONTROL_TCB_ROT_KEY")) {
            pos = static_cast<std::size_t>(at - line) + std::strlen("*CONTROL_TCB_ROT_KEY");
            RotKey key;
            key.time = toInt(nextToken(line, pos));
            for (float& v : key.values) v = toFloat(nextToken(line, pos));
            rotKeys.push_back(key);
        } else if (const char* at = std::strstr(line, "*CONTROL_BEZIER_SCALE_KEY")) {
            pos = static_cast<std::size_t>(at - line) + std::strlen("*CONTROL_BEZIER_SCALE_KEY");
            ScaleKey key;
            key.time = toInt(nextToken(line, pos));
            for (float& v : key.values) v = toFloat(nextToken(line, pos));
            key.flags = toInt(nextToken(line, pos));
            scaleKeys.push_back(key);
        }
        return false;
    });
}

// Keys that are absent leave their fields at the defaults, and the result is true whatever was
// found.
bool Geom::parse(File& file)
{
    readBlock(file, [this, &file](const char* line) {
        if (readName(line) || readParent(line)) return false;
        if (has(line, "*NODE_TM")) return readTransform(file, line);
        if (has(line, "*MESH")) {
            return nested(file, [&] {
                mesh = std::make_unique<Mesh>();
                mesh->read(file);
            });
        }
        if (readInts(line, "*PROP_MOTIONBLUR", 1, &motionBlur)) return false;
        if (readInts(line, "*PROP_CASTSHADOW", 1, &castShadow)) return false;
        if (readInts(line, "*PROP_RECVSHADOW", 1, &recvShadow)) return false;
        if (has(line, "*TM_ANIMATION"))
            return nested(file, [&] {
                // A node name inside this block goes to Anim::name, so it does not replace the
                // name of the object.
                anim = std::make_unique<Anim>();
                anim->read(file);
            });
        if (readFloats(line, "*WIREFRAME_COLOR", 3, wireframeColor)) return false;
        readInts(line, "*MATERIAL_REF", 1, &materialRef);
        return false;
    });
    return true;
}

} // namespace kelvane::ase
