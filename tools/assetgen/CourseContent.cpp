/*
 * Turns course descriptions into the files a race loads: ground mesh and pictures, sky faces,
 * path, scene and level file. writeCourses reads the descriptions and hands them on to
 * writeCourse, which derives the path, the dense path and the height field in that order, since
 * each is needed for the next. Between them these three feed the mesh, the pictures and the scene,
 * so that the pieces line up. File names are put together separately in courseScene and
 * writeCourse, so a change to one needs the same change in the other.
 */
#include "tools/assetgen/CourseContent.h"

#include "tools/assetgen/AseShapeText.h"
#include "tools/assetgen/CourseTerrain.h"
#include "tools/assetgen/CourseTrees.h"
#include "tools/assetgen/Lathe.h"
#include "tools/assetgen/SceneText.h"
#include "tools/assetgen/SkyPainter.h"
#include "tools/assetgen/ZipWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kelvane::assetgen {

using namespace irr;

namespace {

// Used both for the scene's buoy nodes and for writing the files, so that the two cannot drift
// apart.
const char* const kBuoyMesh = "models/buoy.obj";
const char* const kBuoyTexture = "materials/buoy.png";

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

std::string colourf(float r, float g, float b, float a) {
    return number(r) + ", " + number(g) + ", " + number(b) + ", " + number(a);
}

// Red and white bands, the white one at the waterline line of sight.
Raster buoyPicture() {
    Raster out(64, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) {
            // Taken at the pixel's centre, so the tape below covers rows 51 to 55 (51.5 / 128 =
            // 0.402, 55.5 / 128 = 0.434). It lies inside the white band and has to be painted
            // after it.
            const float v = (y + 0.5f) / 128.0f;
            Colour c = v < 0.32f ? rgb(214, 36, 30) : (v < 0.52f ? rgb(245, 245, 240) : (v < 0.8f ? rgb(214, 36, 30) : rgb(70, 24, 22)));
            // Reflective tape just under the top band.
            if (v > 0.40f && v < 0.44f) c = rgb(255, 230, 90);
            // Four waves of shade, from 0.84 to 1. The whole number of waves lets column 64 match
            // column 0, so no seam shows where the picture meets itself.
            const float shade = 0.92f + 0.08f * std::cos(6.2831853f * x / 64.0f * 4.0f);
            out.at(x, y) = Colour{c.r * shade, c.g * shade, c.b * shade, 1.0f};
        }
    return out;
}

MeshData buoyMesh() {
    // About 9 units above the water and 3 below, 2.6 across at the body.
    return lathe({{0.0f, -3.0f}, {2.0f, -3.0f}, {2.6f, -1.0f}, {2.6f, 3.0f}, {2.0f, 4.2f}, {1.1f, 7.6f}, {0.7f, 8.6f}, {0.0f, 9.0f}}, 16);
}

// Holds one course's files in memory until all are made. An exception on the way then leaves none
// of them written, and the choice between archive and loose files is made in one place.
struct FileSet {
    std::vector<std::pair<std::string, std::string>> files;
    void add(std::string name, std::string bytes) { files.emplace_back(std::move(name), std::move(bytes)); }
};

SceneNodeText placed(SceneNodeText node, const std::string& name, float x, float y, float z) {
    setAttribute(node.attributes, "Name", name);
    setAttribute(node.attributes, "Position", vectorText(x, y, z));
    return node;
}

// `dense` must be the loop that `field` was made from; otherwise buoys and ramps could land on the
// shore.
std::string courseScene(SceneText& scene, const CourseDesign& d, const HeightField& field, const std::vector<Point>& dense) {
    const std::string base = "terrain/" + d.name;
    AttributeList root = scene.rootAttributes();
    setAttribute(root, "Name", d.name);
    setAttribute(root, "AmbientLight", d.sky == "overcast" ? colourf(0.55f, 0.56f, 0.6f, 1) : colourf(0.42f, 0.42f, 0.46f, 1));
    setAttribute(root, "FogType", "FogExp");
    setAttribute(root, "FogColor", colourf(0, 0, 0, 1));
    setAttribute(root, "FogDensity", number(0.00125f));
    std::vector<SceneNodeText> nodes;

    // The sun, for the lit boats and buoys (the ground has its light baked in).
    // Far out towards the sun, so that the leaves, which are tinted by the
    // direction from the light, see it from the same side everywhere.
    SceneNodeText sun = scene.engineNode("light");
    const Vec3 toSun = sunDirection(d);
    // getHorizontalAngle gives the rotation that turns +z into a direction, and a directional
    // light shines along its own +z. toSun points from the ground to the sun, so it is negated
    // first.
    const core::vector3df shine = core::vector3df(-toSun.x, -toSun.y, -toSun.z).getHorizontalAngle();
    sun = placed(sun, "sun", toSun.x * 20000.0f, toSun.y * 20000.0f, toSun.z * 20000.0f);
    setAttribute(sun.attributes, "Rotation", vectorText(shine.X, shine.Y, shine.Z));
    setAttribute(sun.attributes, "LightType", "Directional");
    setAttribute(sun.attributes, "DiffuseColor", d.sky == "dusk" ? colourf(1.0f, 0.82f, 0.66f, 1) : colourf(1, 0.98f, 0.94f, 1));
    nodes.push_back(sun);

    SceneNodeText sky = placed(scene.customNode("fogSkybox"), "sky", 0, 0, 0);
    setAttribute(sky.attributes, "AutomaticCulling", "0");
    for (int face = 0; face < 6; ++face) {
        video::SMaterial m;
        m.Lighting = false;
        m.ZWriteEnable = false;
        // In Irrlicht this value switches the depth test off. With depth writing off too, whatever
        // is drawn after the sky covers it.
        m.ZBuffer = video::ECFN_NEVER;
        // Clamped to the edge texel: a plain clamp would blend in the border
        // colour and draw the cube's edges as lines.
        m.TextureLayer[0].TextureWrapU = video::ETC_CLAMP_TO_EDGE;
        m.TextureLayer[0].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
        sky.materials.push_back(scene.material(m, {base + "_sky_" + skyFaceName(static_cast<SkyFace>(face)) + ".png"}));
    }
    nodes.push_back(sky);

    SceneNodeText ground = placed(scene.engineNode("octree"), "terrain", 0, 0, 0);
    setAttribute(ground.attributes, "Mesh", base + ".obj");
    video::SMaterial groundMaterial;
    groundMaterial.Lighting = false;
    groundMaterial.FogEnable = true;
    // The detail material reads a second texture, so this choice, the texture list below and the
    // picture made in writeCourse must all depend on the same flag.
    groundMaterial.MaterialType = d.detailMap ? video::EMT_DETAIL_MAP : video::EMT_SOLID;
    std::vector<std::string> groundTextures = {base + "_ground.png"};
    if (d.detailMap) groundTextures.push_back(base + "_detail.png");
    ground.materials.push_back(scene.material(groundMaterial, groundTextures));
    nodes.push_back(ground);

    SceneNodeText path = placed(scene.customNode("splineSceneNode"), "path", 0, 0, 0);
    addAttribute(path.attributes, "string", "Filename", base + ".ase");
    addAttribute(path.attributes, "bool", "Reverse Spline", d.reverse ? "true" : "false");
    nodes.push_back(path);

    video::SMaterial buoyMaterial;
    buoyMaterial.Lighting = true;
    buoyMaterial.FogEnable = true;
    buoyMaterial.NormalizeNormals = true;
    const AttributeList buoyLook = scene.material(buoyMaterial, {kBuoyTexture});
    for (int i = 0; i < d.buoys; ++i) {
        Point dir;
        // Ten buoys stand at 0.03, 0.13, 0.23 of the lap and so on. Four ramps, offset by 0.6
        // instead, come at 0.15, 0.4, 0.65 and 0.9, between buoys.
        const Point p = pointAlong(dense, (i + 0.3f) / d.buoys, &dir);
        // Alternate sides, clear of the outer boats (15 to each side) and
        // their wakes.
        const float side = (i % 2 == 0 ? 1.0f : -1.0f) * 46.0f;
        // A Point's y is world z, and (-dir.y, dir.x) is the unit travel direction turned by a
        // right angle. Travelling along +x, buoy 0 sits 46 towards +z and buoy 1 46 towards -z.
        SceneNodeText buoy = placed(scene.engineNode("mesh"), "buoy", p.x - dir.y * side, 0, p.y + dir.x * side);
        setAttribute(buoy.attributes, "Mesh", kBuoyMesh);
        setAttribute(buoy.attributes, "Rotation", vectorText(0, static_cast<float>(i * 37 % 360), 0));
        buoy.materials.push_back(buoyLook);
        nodes.push_back(buoy);
    }
    for (SceneNodeText& tree : treeNodes(scene, placeTrees(d, field, dense), d.sky)) nodes.push_back(std::move(tree));
    for (int i = 0; i < d.ramps; ++i) {
        const Point p = pointAlong(dense, (i + 0.6f) / d.ramps);
        nodes.push_back(placed(scene.engineNode("empty"), "ramp", p.x, 0, p.y));
    }
    return scene.document(root, nodes);
}

} // namespace

// The scenes name these two files, so a caller that uses writeCourse alone needs this call as
// well.
void writeCourseProps(OutputFolder& out) {
    out.writeFile(kBuoyMesh, objText(buoyMesh(), "Kelvane course buoy"));
    out.writePng(kBuoyTexture, buoyPicture());
}

void writeCourse(OutputFolder& out, const CourseDesign& d) {
    const std::vector<Point> path = coursePath(d);
    // The dense loop answers questions of distance and position; the .ase file gets the sparser
    // path itself.
    const std::vector<Point> dense = densePath(path, 8.0f);
    const HeightField field = makeHeightField(d, dense);
    const std::string base = "terrain/" + d.name;

    FileSet set;
    set.add(base + ".obj", objText(terrainMesh(field), "Kelvane course ground: " + d.name));
    set.add(base + "_ground.png", out.pngBytes(paintGround(d, field, 1024)));
    if (d.detailMap) set.add(base + "_detail.png", out.pngBytes(detailTexture(d.seed + 77, 256)));
    for (int face = 0; face < 6; ++face)
        set.add(base + "_sky_" + skyFaceName(static_cast<SkyFace>(face)) + ".png",
                out.pngBytes(paintSkyFace(d, static_cast<SkyFace>(face), 512)));
    set.add(base + ".ase", aseShapeText(path, "Path_" + d.name, "Kelvane course path " + d.name));
    SceneText scene(out.device());
    set.add(base + ".irr", courseScene(scene, d, field, dense));

    // The catalogue lists the course files on disk, so they stay outside
    // the archive; everything they lead to may come from it.
    out.writeFile("levels/" + d.name + ".cfg", "# Kelvane course " + d.name + "\nterrain = " + d.name + ".irr\n");
    if (d.packed) {
        ZipWriter zip;
        // Entries keep the names they would have as loose files, so the scene's references are the
        // same either way.
        for (const auto& [name, bytes] : set.files) zip.add(name, bytes);
        out.writeFile("resources/" + d.name + ".kva", zip.finish());
    } else {
        for (const auto& [name, bytes] : set.files) out.writeFile(name, bytes);
    }
}

void writeCourses(OutputFolder& out, const std::string& assetsDir) {
    std::vector<std::filesystem::path> designs;
    for (const auto& entry : std::filesystem::directory_iterator(assetsDir + "/courses"))
        if (entry.path().extension() == ".cfg") designs.push_back(entry.path());
    // Directory order is unspecified; sorting makes every run go through the courses alike.
    std::sort(designs.begin(), designs.end());
    if (designs.empty()) throw std::runtime_error("no course descriptions in " + assetsDir + "/courses");
    writeCourseProps(out);
    for (const auto& file : designs) {
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Parsing happens one course at a time, so a bad description throws after the courses
        // before it are written. A file that cannot be opened reads as empty text and is refused
        // for having no name.
        writeCourse(out, parseCourseDesign(text, file.string()));
    }
}

} // namespace kelvane::assetgen
