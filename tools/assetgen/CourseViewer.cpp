// kelvane-course-viewer: renders a generated course from the race camera's
// place into PNG pictures, to look at the generated content.
//   kelvane-course-viewer <game folder> <course description .cfg> <out prefix> [fractions...]
// Runs with the OpenGL driver (under xvfb-run on a headless machine). The
// game's own sky and path nodes are not part of this tool: the engine's sky
// box stands in for the fog sky box (same face layout) and a tinted plane
// for the water.

#include "tools/assetgen/CourseDesign.h"
#include "tools/assetgen/CourseTerrain.h"
#include "tools/assetgen/SkyPainter.h"

#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace irr;
using namespace kelvane::assetgen;

// Loads the course's scene from its archive, adds sky, water and boats, and writes one picture per
// view. The description is read before the working directory moves to the game folder, so its path
// is relative to where the tool was started, while the resource paths after that are relative to
// the game folder. Returns 2 for too few arguments and 1 when no device can be made; a scene that
// fails to load is reported, but the run goes on.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <game folder> <course .cfg> <out prefix> [fractions...]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[2]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const CourseDesign design = parseCourseDesign(text, argv[2]);

    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_OPENGL;
    params.WindowSize = core::dimension2du(800, 600);
    params.Doublebuffer = false; // screenshots read the front buffer
    IrrlichtDevice* device = createDeviceEx(params);
    if (!device) return 1;
    device->getFileSystem()->changeWorkingDirectoryTo(argv[1]);
    // The false keeps the folder names of the archive's entries, which the paths beginning with
    // "terrain/" below depend on.
    device->getFileSystem()->addFileArchive(("resources/" + design.name + ".kva").c_str(), true, false, io::EFAT_ZIP);
    scene::ISceneManager* smgr = device->getSceneManager();
    video::IVideoDriver* driver = device->getVideoDriver();
    if (!smgr->loadScene(("terrain/" + design.name + ".irr").c_str())) std::fprintf(stderr, "scene did not load\n");

    const std::string base = "terrain/" + design.name + "_sky_";
    // Captures base and driver by reference, and the six calls below follow the order of the
    // engine's parameters: top, bottom, left, right, front, back.
    auto face = [&](const char* n) { return driver->getTexture((base + n + ".png").c_str()); };
    smgr->addSkyBoxSceneNode(face("top"), face("bottom"), face("left"), face("right"), face("front"), face("back"));

    scene::ISceneNode* ground = smgr->getSceneNodeFromName("terrain");
    if (ground) {
        const core::aabbox3df box = ground->getTransformedBoundingBox();
        // Fifty tiles each way, each a fiftieth of the ground's extent, so the plane covers the
        // terrain's box exactly: an extent of 3000 gives tiles of 60. No hill height is passed, so
        // it stays flat.
        scene::IAnimatedMesh* plane = smgr->addHillPlaneMesh("water", core::dimension2df(box.getExtent().X / 50, box.getExtent().Z / 50),
                                                              core::dimension2du(50, 50));
        scene::ISceneNode* water = smgr->addMeshSceneNode(plane->getMesh(0), nullptr, -1, core::vector3df(box.getCenter().X, 0, box.getCenter().Z));
        water->setMaterialFlag(video::EMF_LIGHTING, false);
        water->setMaterialType(video::EMT_TRANSPARENT_VERTEX_ALPHA);
        // The vertex alpha material takes its opacity from here; 170 of 255 lets about a third of
        // the lake bed show through.
        smgr->getMeshManipulator()->setVertexColors(plane->getMesh(0), video::SColor(170, 30, 70, 100));
        // Detail map tiling as the course loader sets it.
        for (u32 i = 0; i < ground->getMaterialCount(); ++i) ground->getMaterial(i).getTextureMatrix(1).setTextureScale(20, 20);
    }
    scene::IAnimatedMesh* boatMesh = smgr->getMesh("models/boat.obj");
    const std::vector<Point> path = densePath(coursePath(design), 8.0f);
    scene::ICameraSceneNode* camera = smgr->addCameraSceneNode();
    camera->setFarValue(2000);
    // Exponential fog uses only the density; the 1000 and 10000 matter to linear fog alone. At
    // 1000 units about 45 percent of a surface's own colour is left, and at the camera's far value
    // of 2000 about 20 percent.
    driver->setFog(video::SColor(255, 0, 0, 0), video::EFT_FOG_EXP, 1000, 10000, 0.0008f, true, false);

    // KELVANE_VIEW_SKY=1 looks from high above the lake at the sky box's
    // edges and corners, where seams between faces would show.
    if (std::getenv("KELVANE_VIEW_SKY")) {
        // In each direction x and z are equally large, so the view centres on a vertical edge
        // between two side faces. The y of 0.15 stays near the horizon, while 0.6 and 0.8 tilt up
        // towards a top corner.
        const core::vector3df looks[] = {{1, 0.15f, -1}, {-1, 0.15f, 1}, {1, 0.8f, 1}, {-1, 0.6f, -1}};
        int n = 0;
        for (const core::vector3df& look : looks) {
            camera->setPosition(core::vector3df(0, 900, 0));
            camera->setTarget(core::vector3df(0, 900, 0) + look * 100);
            for (int frame = 0; frame < 3; ++frame) {
                device->run();
                driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
                smgr->drawAll();
                driver->endScene();
            }
            // The screenshot belongs to the caller and must be dropped; the pointer is null when
            // the driver can't make one.
            if (video::IImage* image = driver->createScreenShot()) {
                driver->writeImageToFile(image, (std::string(argv[3]) + "_sky" + std::to_string(n++) + ".png").c_str());
                image->drop();
            }
        }
        device->drop();
        return 0;
    }
    int shot = 0;
    // Without fractions the loop still runs twice, counted by shot, for views at 0 and 0.37.
    // argv[a] is read only when fractions were given.
    for (int a = 4; a < argc || (argc == 4 && shot < 2); ++a) {
        const float f = argc > 4 ? static_cast<float>(std::atof(argv[a])) : 0.37f * shot;
        Point dir;
        // On a reversed course both the fraction and the direction flip, so fractions keep
        // counting the way the race runs: 0.25 looks up 0.75 of the stored loop.
        const Point p = pointAlong(path, design.reverse ? 1.0f - f : f, &dir);
        if (design.reverse) dir = Point{-dir.x, -dir.y};
        const core::vector3df at(p.x, 6, p.y), forward(dir.x, 0, dir.y);
        // KELVANE_VIEW_CLOSE=1 looks at the boats from nearby, at an angle.
        const bool close = std::getenv("KELVANE_VIEW_CLOSE") != nullptr;
        const core::vector3df sideways(-dir.y, 0, dir.x);
        // KELVANE_VIEW_CLOSE=2 looks from the other side.
        const float side = close && std::string(std::getenv("KELVANE_VIEW_CLOSE")) == "2" ? -18.0f : 18.0f;
        // The usual view sits 60 behind the boats at height 20 and aims 20 ahead of them; the
        // close one sits 22 behind and 18 to one side at height 10, and aims down at height 2.
        camera->setPosition(close ? at - forward * 22 + sideways * side + core::vector3df(0, 4, 0) : at - forward * 60 + core::vector3df(0, 14, 0));
        camera->setTarget(close ? at - core::vector3df(0, 4, 0) : at + forward * 20);
        std::vector<scene::ISceneNode*> boats;
        if (boatMesh) {
            const core::vector3df side(-dir.y, 0, dir.x);
            const char* textures[] = {"materials/purpleboat.png", "materials/greenboat.png", "materials/yellowboat.png"};
            for (int b = 0; b < 3; ++b) {
                scene::IMeshSceneNode* boat = smgr->addMeshSceneNode(boatMesh->getMesh(0));
                // Staggers the three boats: the first is 15 to one side and 8 ahead, the second at
                // the point itself, the third 15 to the other side and 8 behind.
                boat->setPosition(at + side * (15.0f * (1 - b)) + forward * (b == 1 ? 0.0f : -8.0f * b + 8.0f));
                // The angle is that of the reversed direction, so the model's own negative z axis
                // ends up pointing along the course.
                boat->setRotation(core::vector3df(0, (-forward).getHorizontalAngle().Y, 0));
                boat->setMaterialTexture(0, driver->getTexture(textures[b]));
                boat->setMaterialFlag(video::EMF_NORMALIZE_NORMALS, true);
                boat->setMaterialFlag(video::EMF_FOG_ENABLE, true);
                boats.push_back(boat);
            }
        }
        for (int frame = 0; frame < 3; ++frame) {
            device->run();
            driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
            smgr->drawAll();
            driver->endScene();
        }
        video::IImage* image = driver->createScreenShot();
        if (image) {
            const std::string name = std::string(argv[3]) + "_" + std::to_string(shot) + ".png";
            driver->writeImageToFile(image, name.c_str());
            image->drop();
            std::printf("%s\n", name.c_str());
        }
        // The scene outlives each shot, so boats left in it would show up in the next picture.
        for (scene::ISceneNode* b : boats) b->remove();
        ++shot;
    }
    device->drop();
    return 0;
}
