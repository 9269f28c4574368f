// kelvane-tree-viewer: one tree of each design on a patch of meadow, seen
// from a distance, into PNG pictures, to look at the grown trees and their
// levels of detail.
//   kelvane-tree-viewer <game folder> <out prefix> <distance> [seed index]
// Runs with the OpenGL driver (under xvfb-run on a headless machine).

#include "tools/assetgen/TreeContent.h"
#include "settings/SettingsKeys.h"
#include "game/vegetation/CTovrinTreeSceneNodeFactory.h"
#include "game/vegetation/CTreeSceneNode.h"

#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace irr;
using namespace kelvane::assetgen;

// Returns 2 for missing arguments, 1 when no device can be created, and 0 at the end of a run.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <game folder> <out prefix> <distance> [seed index]\n", argv[0]);
        return 2;
    }
    const float distance = static_cast<float>(std::atof(argv[3]));
    const int which = argc > 4 ? std::atoi(argv[4]) : 0;

    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_OPENGL;
    params.WindowSize = core::dimension2du(800, 600);
    params.Doublebuffer = false;  // screenshots read the front buffer
    IrrlichtDevice* device = createDeviceEx(params);
    if (!device) return 1;
    // The picture names given to getTexture below are relative, so this has to come before the
    // first of them. A relative out prefix is resolved against the game folder as well.
    device->getFileSystem()->changeWorkingDirectoryTo(argv[1]);
    scene::ISceneManager* smgr = device->getSceneManager();
    video::IVideoDriver* driver = device->getVideoDriver();
    auto* factory = new kelvane::CTovrinTreeSceneNodeFactory(device, smgr, kelvane::kFoliageTrees);

    scene::IAnimatedMesh* plane = smgr->addHillPlaneMesh("meadow", core::dimension2df(40, 40), core::dimension2du(60, 60));
    scene::ISceneNode* ground = smgr->addMeshSceneNode(plane->getMesh(0));
    // Without lighting, the vertex colour set on the next line shows unshaded.
    ground->setMaterialFlag(video::EMF_LIGHTING, false);
    smgr->getMeshManipulator()->setVertexColors(plane->getMesh(0), video::SColor(255, 96, 140, 64));
    scene::ILightSceneNode* sun = smgr->addLightSceneNode(nullptr, core::vector3df(7000, 16000, 10000));
    // A directional light shines along its rotation: pitch 50 and yaw 200 turn (0, 0, 1) into
    // about (-0.22, -0.77, -0.60), so a positive distance puts the camera on the sunlit side.
    sun->setLightType(video::ELT_DIRECTIONAL);
    sun->setRotation(core::vector3df(50, 200, 0));
    smgr->setAmbientLight(video::SColorf(0.42f, 0.42f, 0.46f));

    for (int d = 0; d < 4; ++d) {
        const std::string type = std::string("tovrinTreeSceneNode_") + treeDesignName(d);
        auto* tree = static_cast<kelvane::CTreeSceneNodeEx*>(factory->addSceneNode(type.c_str()));
        // An unknown type name gives null, and the other designs are still drawn.
        if (!tree) continue;
        // The four trees stand at x = -240, -80, 80 and 240, centred on the camera's line of
        // sight.
        tree->setPosition(core::vector3df(-240.0f + 160.0f * d, 0, 0));
        tree->getMaterial(0).setTexture(0, driver->getTexture(treeBarkPicture(d).c_str()));
        // The billboard is painted for one seed, so this seed must equal the one given to
        // changeSeed below, or the tree would change shape between its levels of detail.
        tree->getMaterial(1).setTexture(0, driver->getTexture(treeBillboardPicture(d, treeSeed(d, which), "day").c_str()));
        tree->getMaterial(1).BackfaceCulling = false;
        tree->getMaterial(2).setTexture(0, driver->getTexture(treeLeafPicture(d).c_str()));
        tree->getMaterial(2).BackfaceCulling = false;
        tree->changeSeed(treeSeed(d, which));
    }
    scene::ICameraSceneNode* camera = smgr->addCameraSceneNode();
    camera->setFarValue(5000);
    camera->setPosition(core::vector3df(0, 60, distance));
    camera->setTarget(core::vector3df(0, 80, 0));
    for (int frame = 0; frame < 3; ++frame) {
        device->run();
        driver->beginScene(true, true, video::SColor(255, 156, 196, 228));
        smgr->drawAll();
        driver->endScene();
    }
    // The caller owns the screenshot and drops it after writing.
    video::IImage* shot = driver->createScreenShot();
    if (shot) {
        driver->writeImageToFile(shot, (std::string(argv[2]) + ".png").c_str());
        shot->drop();
    }
    // The factory was made with the device and its scene manager, so its reference is given up
    // first.
    factory->drop();
    device->drop();
    return 0;
}
