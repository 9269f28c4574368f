/*
 * Holds what an export says about a mesh object as plain data, with defaults that stand until a
 * reader fills them. aseGeom::parse takes the object's block, and the object owns at most one
 * aseMesh and one aseAnim, which have read methods of their own. The counts in aseMesh are kept
 * apart from its vectors, so nothing in these types makes the two agree.
 */
#pragma once
// Geometry objects: "*GEOMOBJECT" with its mesh and its animation keys.

#include "ase/AseObject.h"

#include <array>
#include <memory>
#include <vector>

namespace qvAse {

struct aseFace {
    int a = 0, b = 0, c = 0, ab = 0, bc = 0, ca = 0;
    std::vector<int> smoothingGroups;
    int materialId = -1;
};

struct aseMesh {
    int timeValue = 0;
    int vertexCount = 0;
    int faceCount = 0;
    int texVertexCount = 0;
    int texFaceCount = 0;
    int colorVertexCount = 0;
    int colorFaceCount = 0;
    int maxSmoothingGroups = 0;

    std::vector<aseVec3> vertices;
    std::vector<aseFace> faces;
    std::vector<std::array<int, 9>> faceMaps;
    std::vector<aseVec3> texVertices;
    std::vector<std::array<int, 3>> texFaces;
    std::vector<aseVec3> vertexColors;
    std::vector<std::array<int, 3>> colorFaces;
    std::vector<aseVec3> vertexNormals;
    std::vector<aseVec3> faceNormals;

    void read(aseFile& file);
};

struct asePosKey {
    int time = 0;
    float values[9] = {};
    // Starts at -1, so an unset value can be told from flags of 0.
    int flags = -1;
};

struct aseRotKey {
    int time = 0;
    float values[9] = {};
};

struct aseScaleKey {
    int time = 0;
    float values[13] = {};
    int flags = -1;
};

struct aseAnim {
    std::string name;
    std::vector<asePosKey> posKeys;
    std::vector<aseRotKey> rotKeys;
    std::vector<aseScaleKey> scaleKeys;

    void read(aseFile& file);
};

class aseGeom : public aseObject {
public:
    bool parse(aseFile& file) override;

    int motionBlur = 0;
    int castShadow = 0;
    int recvShadow = 0;
    float wireframeColor[3] = {-1.f, -1.f, -1.f};
    int materialRef = 0;
    // Null until assigned, so test mesh and anim before following them.
    std::unique_ptr<aseMesh> mesh;
    std::unique_ptr<aseAnim> anim;
};

} // namespace qvAse
