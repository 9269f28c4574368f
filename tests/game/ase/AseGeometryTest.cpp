/*
 * Feeds short ASE texts to the importer and checks two results: the tree of objects it builds and
 * the exact text it writes to its output stream. Each test constructs a Loaded, whose constructor
 * runs the load at once, and then inspects the scene, materials, groups or objects held by the
 * file. Where the log is checked it is compared as one whole string, so the wording, order and
 * line breaks of the messages are fixed by these tests too.
 */
#include "game/ase/AseFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace kelvane::ase;

namespace {

// Default for every load below; no test passes a narrower mask, so skipping sections by flag is
// not exercised here.
constexpr int kAll = kScene | kMaterials | kGroups | kGeoms | kShapes | kLights | kCameras;

// The stream must stay declared before the file: members are constructed in declaration order and
// the file is handed the stream by reference. Destruction runs in reverse, so the stream also
// outlives the file.
struct Loaded {
    std::ostringstream out;
    File file{out};
    bool ok = false;
    // The result is stored rather than asserted, so a test can still examine the tree and the log
    // whatever load returned.
    Loaded(const std::string& text, int flags = kAll) { ok = file.load(text, flags); }
};

// Declares two faces but lists one, while the vertex and texture vertex counts match their lists.
// The expected log depends on that mismatch, so correcting the count would break the test that
// uses it.
const char* const kMesh =
    "*GEOMOBJECT {\n"
    "\t*NODE_NAME \"Box.01\"\n"
    "\t*MESH {\n"
    "\t\t*TIMEVALUE 0\n"
    "\t\t*MESH_NUMVERTEX 3\n"
    "\t\t*MESH_NUMFACES 2\n"
    "\t\t*MESH_VERTEX_LIST {\n"
    "\t\t\t*MESH_VERTEX    0\t1.0\t2.0\t3.0\n"
    "\t\t\t*MESH_VERTEX    1\t4.0\t5.0\t6.0\n"
    "\t\t\t*MESH_VERTEX    2\t7.0\t8.0\t9.0\n"
    "\t\t}\n"
    "\t\t*MESH_FACE_LIST {\n"
    "\t\t\t*MESH_FACE    0:    A:    0 B:    1 C:    2 AB:    1 BC:    0 CA:    1\t *MESH_SMOOTHING 1,4 \t*MESH_MTLID 3\n"
    "\t\t}\n"
    "\t\t*MESH_FACEMAPLIST {\n"
    "\t\t\t*MESH_FACEMAP 0 {\n"
    "\t\t\t\t*MESH_FACEMAPVERT 1 2 3\n"
    "\t\t\t\t*MESH_FACEMAPVERT 4 5 6\n"
    "\t\t\t\t*MESH_FACEMAPVERT 7 8 9\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t\t*MESH_NUMTVERTEX 1\n"
    "\t\t*MESH_TVERTLIST {\n"
    "\t\t\t*MESH_TVERT 0\t0.5\t0.25\t0.0\n"
    "\t\t}\n"
    "\t\t*MESH_NORMALS {\n"
    "\t\t\t*MESH_FACENORMAL 0\t0.0\t0.0\t1.0\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 0\t0.0\t0.0\t1.0\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 1\t0.0\t0.0\t1.0\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 2\t0.0\t0.0\t1.0\n"
    "\t\t}\n"
    "\t}\n"
    "\t*PROP_CASTSHADOW 1\n"
    "\t*TM_ANIMATION {\n"
    "\t\t*NODE_NAME \"Box.01\"\n"
    "\t\t*CONTROL_POS_BEZIER {\n"
    "\t\t\t*CONTROL_BEZIER_POS_KEY 160 1 2 3 4 5 6 7 8 9 2\n"
    "\t\t}\n"
    "\t\t*CONTROL_ROT_TCB {\n"
    "\t\t\t*CONTROL_TCB_ROT_KEY 320 1 2 3 4 5 6 7 8 9\n"
    "\t\t}\n"
    "\t}\n"
    "\t*WIREFRAME_COLOR 0.5 0.25 1.0\n"
    "\t*MATERIAL_REF 2\n"
    "}\n";

} // namespace

TEST(AseGeometry, MeshListsAreReadAndCountMismatchesReported)
{
    Loaded l(kMesh);
    // Wrong counts are reported in the log only; the load still succeeds.
    EXPECT_TRUE(l.ok);
    ASSERT_EQ(l.file.objects.geoms.size(), 1u);
    const Geom& geom = *l.file.objects.geoms[0];
    // The dot in "Box.01" becomes an underscore in the stored name.
    EXPECT_EQ(geom.name, "Box_01");
    EXPECT_EQ(geom.castShadow, 1);
    EXPECT_EQ(geom.materialRef, 2);
    EXPECT_FLOAT_EQ(geom.wireframeColor[1], 0.25f);
    ASSERT_NE(geom.mesh, nullptr);
    const Mesh& mesh = *geom.mesh;
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(mesh.vertices[2].z, 9.f);
    // The list holds the faces actually read, not the declared two.
    ASSERT_EQ(mesh.faces.size(), 1u);
    const Face& face = mesh.faces[0];
    EXPECT_EQ(face.a, 0);
    EXPECT_EQ(face.c, 2);
    EXPECT_EQ(face.ab, 1);
    EXPECT_EQ(face.ca, 1);
    EXPECT_EQ(face.smoothingGroups, (std::vector<int>{1, 4}));
    EXPECT_EQ(face.materialId, 3);
    // This is the number of groups on one face, not the highest group number: "1,4" gives 2, not
    // 4.
    EXPECT_EQ(mesh.maxSmoothingGroups, 2);
    ASSERT_EQ(mesh.faceMaps.size(), 1u);
    // The three rows of three are stored flat, so row 2, column 2 is index 2 * 3 + 2 = 8, which
    // holds the 9.
    EXPECT_EQ(mesh.faceMaps[0][8], 9);
    ASSERT_EQ(mesh.texVertices.size(), 1u);
    EXPECT_FLOAT_EQ(mesh.texVertices[0].y, 0.25f);
    EXPECT_EQ(mesh.vertexNormals.size(), 3u);
    EXPECT_EQ(mesh.faceNormals.size(), 1u);
    ASSERT_NE(geom.anim, nullptr);
    ASSERT_EQ(geom.anim->posKeys.size(), 1u);
    EXPECT_EQ(geom.anim->posKeys[0].time, 160);
    // The key line is a time, nine values and a trailing flag number: 160, then 1 to 9, then 2.
    EXPECT_FLOAT_EQ(geom.anim->posKeys[0].values[8], 9.f);
    EXPECT_EQ(geom.anim->posKeys[0].flags, 2);
    ASSERT_EQ(geom.anim->rotKeys.size(), 1u);
    EXPECT_EQ(geom.anim->rotKeys[0].time, 320);
    // Face count 2 with one face: faces, face maps and both normal lists
    // (6 vertex normals, 2 face normals expected) are reported.
    EXPECT_EQ(l.out.str(),
              "Problem importing faces.\n"
              "Problem importing face maps.\n"
              "Problem importing vertex normals.\n"
              "Problem importing face normals.\n"
              "Geom Box_01 imported.\n");
}

TEST(AseGeometry, MaterialListCountsAndKeysThatBeginOtherKeys)
{
    const std::string material =
        "\t*MATERIAL 0 {\n"
        "\t\t*MATERIAL_NAME \"Water #1\"\n"
        "\t\t*MATERIAL_CLASS \"Standard\"\n"
        "\t\t*MATERIAL_SHINESTRENGTH 0.7\n"
        "\t\t*MATERIAL_WIRESIZE 2.0\n"
        "\t\t*MATERIAL_TWOSIDED\n"
        "\t\t*MAP_SHINESTRENGTH {\n"
        "\t\t\t*MAP_NAME \"Map #3\"\n"
        "\t\t\t*MAP_CLASS \"Bitmap\"\n"
        "\t\t\t*BITMAP \"C:\\maps\\w.png\"\n"
        "\t\t\t*BITMAP_FILTER Pyramidal\n"
        "\t\t\t*UVW_BLUR_OFFSET 0.5\n"
        "\t\t\t*UVW_NOISE_AMT 0.3\n"
        "\t\t\t*MAP_TYPE Screen\n"
        "\t\t}\n"
        "\t\t*NUMSUBMTLS 1\n"
        "\t\t*SUBMATERIAL 0 {\n"
        "\t\t\t*MATERIAL_NAME \"Sub\"\n"
        "\t\t\t*MATERIAL_WIRE\n"
        "\t\t}\n"
        "\t}\n";
    Loaded two("*MATERIAL_LIST {\n\t*MATERIAL_COUNT 2\n" + material + material + "}\n");
    EXPECT_TRUE(two.ok);
    // The space and the # are each replaced, hence two underscores in "Water__1". The submaterial
    // adds no line of its own.
    EXPECT_EQ(two.out.str(), "Material Water__1 imported.\nMaterial Water__1 imported.\n2 materials imported.\n\n");
    ASSERT_EQ(two.file.materials.size(), 2u);
    // Submaterials stay with their parent: the text holds two of them as well, yet only the two
    // top-level materials are listed here.
    EXPECT_EQ(two.file.objects.all.size(), 2u);
    const Mat& mat = *two.file.materials[0];
    EXPECT_FLOAT_EQ(mat.shineStrength, 0.7f);
    // Only the longer shine strength key is in the text, so -1 shows that it was not also taken
    // for the shorter one.
    EXPECT_FLOAT_EQ(mat.shine, -1.f);
    EXPECT_FLOAT_EQ(mat.wireSize, 2.f);
    // The parent has just the wire size key; the plain wire key sits in its submaterial, which is
    // checked further down.
    EXPECT_FALSE(mat.wire);
    EXPECT_TRUE(mat.twoSided);
    ASSERT_EQ(mat.maps.size(), 1u);
    const Map& map = *mat.maps[0];
    EXPECT_EQ(map.mapKind, 8);
    EXPECT_EQ(map.kindName, "MAP_SHINESTRENGTH");
    EXPECT_EQ(map.name, "Map__3");
    EXPECT_EQ(map.classCode, -1) << "the word is read as written, quotes included";
    // The text has single backslashes once the C++ escapes are resolved; the stored path has each
    // one doubled.
    EXPECT_EQ(map.bitmap, "C:\\\\maps\\\\w.png");
    EXPECT_EQ(map.filterCode, 1);
    EXPECT_EQ(map.mapTypeCode, 0);
    EXPECT_FLOAT_EQ(map.blur, -1.f);
    EXPECT_FLOAT_EQ(map.blurOffset, 0.5f);
    EXPECT_FLOAT_EQ(map.noiseAmount, 0.3f);
    ASSERT_EQ(mat.subMaterials.size(), 1u);
    EXPECT_TRUE(mat.subMaterials[0]->isSubMaterial);
    EXPECT_TRUE(mat.subMaterials[0]->wire);

    // With one material against a declared two, the problem line replaces the closing total.
    Loaded one("*MATERIAL_LIST {\n\t*MATERIAL_COUNT 2\n" + material + "}\n");
    EXPECT_TRUE(one.ok) << "the material list's result does not change the file's";
    EXPECT_EQ(one.out.str(), "Material Water__1 imported.\nProblem importing materials.\n");
}

TEST(AseGeometry, LightAndCameraWordsGiveCodesOnlyWhenExact)
{
    struct Case {
        const char* word;
        int code;
    };
    // The lower-case "omni" shows that matching is case-sensitive and that an unknown word gives
    // -1.
    const Case cases[] = {{"Omni", 0}, {"Target", 1}, {"Free", 2}, {"Directional", 3}, {"omni", -1}};
    for (const Case& c : cases) {
        Loaded l(std::string("*LIGHTOBJECT {\n*NODE_NAME \"L\"\n*LIGHT_TYPE ") + c.word +
                 "\n*LIGHT_SHADOWS Raytraced\n*LIGHT_SETTINGS {\n*LIGHT_COLOR 1 0.5 0\n*LIGHT_INTENS 2\n}\n}\n");
        ASSERT_EQ(l.file.objects.lights.size(), 1u);
        EXPECT_EQ(l.file.objects.lights[0]->typeCode, c.code) << c.word;
        EXPECT_EQ(l.file.objects.lights[0]->shadowCode, 1);
        ASSERT_NE(l.file.objects.lights[0]->settings, nullptr);
        EXPECT_FLOAT_EQ(l.file.objects.lights[0]->settings->intensity, 2.f);
    }
    Loaded cam("*CAMERAOBJECT {\n*NODE_NAME \"Cam\"\n*CAMERA_TYPE Target\n*NODE_TM {\n}\n*NODE_TM {\n}\n"
               "*CAMERA_SETTINGS {\n*CAMERA_FOV 0.8\n}\n}\n");
    ASSERT_EQ(cam.file.objects.cams.size(), 1u);
    // Cameras number their words separately: "Target" is 0 here but 1 for a light.
    EXPECT_EQ(cam.file.objects.cams[0]->typeCode, 0);
    // Repeated transform blocks are each kept, even when empty.
    EXPECT_EQ(cam.file.objects.cams[0]->transforms.size(), 2u);
    EXPECT_FLOAT_EQ(cam.file.objects.cams[0]->settings->fov, 0.8f);
    EXPECT_EQ(cam.out.str(), "Camera Cam imported.\n");
}

TEST(AseGeometry, SceneBlockAndGroupsWithBothFlags)
{
    Loaded l("*SCENE {\n*SCENE_FILENAME \"c:\\lake.max\"\n*SCENE_LASTFRAME 100\n*SCENE_AMBIENT_STATIC 0.1 0.2 0.3\n}\n"
             "*GROUP \"Outer\" {\n*GROUP \"Inner\" {\n*SHAPEOBJECT {\n*NODE_NAME \"S\"\n}\n}\n}\n");
    ASSERT_NE(l.file.scene, nullptr);
    EXPECT_EQ(l.file.scene->fileName, "c:\\\\lake.max");
    EXPECT_EQ(l.file.scene->lastFrame, 100);
    EXPECT_FLOAT_EQ(l.file.scene->ambient[2], 0.3f);
    ASSERT_EQ(l.file.groups.size(), 1u);
    ASSERT_EQ(l.file.groups[0]->groups.size(), 1u);
    EXPECT_EQ(l.file.groups[0]->groups[0]->objects.shapes.size(), 1u);
    // The shape belongs to the inner group, so the file's own count leaves it out.
    EXPECT_EQ(l.file.shapeCount(), 0u);
    // A group is logged after its contents, so the order runs from the innermost outwards: S,
    // Inner, Outer. The scene block logs nothing.
    EXPECT_EQ(l.out.str(), "Spline shape S imported.\nGroup Inner imported.\nGroup Outer imported.\n");
}
