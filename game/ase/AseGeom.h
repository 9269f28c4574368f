/*
 * Holds one geometry object as the export gives it, with mesh and animation lists filled in file
 * order by the read methods. The mesh keeps the declared counts next to the lists and the two can
 * differ, so loops should go by the size of a list.
 */
#pragma once
// Geometry objects: "*GEOMOBJECT" with its mesh and its animation keys.

#include "game/ase/AseObject.h"

#include <array>
#include <memory>
#include <vector>

namespace kelvane::ase {

struct Face {
    int a = 0, b = 0, c = 0, ab = 0, bc = 0, ca = 0;
    std::vector<int> smoothingGroups;
    // Stays -1 when the face line gives no material id.
    int materialId = -1;
};

struct Mesh {
    int timeValue = 0;
    int vertexCount = 0;
    int faceCount = 0;
    int texVertexCount = 0;
    int texFaceCount = 0;
    int colorVertexCount = 0;
    int colorFaceCount = 0;
    int maxSmoothingGroups = 0;

    std::vector<Vec3> vertices;
    std::vector<Face> faces;
    // Three rows of three values each, with row r at elements 3r to 3r + 2.
    std::vector<std::array<int, 9>> faceMaps;
    std::vector<Vec3> texVertices;
    std::vector<std::array<int, 3>> texFaces;
    std::vector<Vec3> vertexColors;
    std::vector<std::array<int, 3>> colorFaces;
    std::vector<Vec3> vertexNormals;
    std::vector<Vec3> faceNormals;

    void read(File& file);
};

struct PosKey {
    int time = 0;
    float values[9] = {};
    int flags = -1;
};

struct RotKey {
    int time = 0;
    float values[9] = {};
};

struct ScaleKey {
    int time = 0;
    float values[13] = {};
    int flags = -1;
};

struct Anim {
    std::string name;
    std::vector<PosKey> posKeys;
    std::vector<RotKey> rotKeys;
    std::vector<ScaleKey> scaleKeys;

    void read(File& file);
};

class Geom : public Object {
public:
    bool parse(File& file) override;

    int motionBlur = 0;
    int castShadow = 0;
    int recvShadow = 0;
    float wireframeColor[3] = {-1.f, -1.f, -1.f};
    // Also 0 when the block has no *MATERIAL_REF, so that case cannot be told from a reference to
    // material 0.
    int materialRef = 0;
    // Null when the block has no mesh, or when the mesh was nested too deep to be read.
    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<Anim> anim;
};

} // namespace kelvane::ase
