// Pictures of one boat's particles under OpenGL, for looking at: the boat
// runs straight ahead at full speed over the simple water, the camera behind
// it, and the last frame is written as a PNG.
//   effects_shots GAME_DIR OUT.png wakes|nowakes|flames [close]
#include "game/effects/BoatParticles.h"
#include "game/effects/SimpleWater.h"
#include "game/engine/EngineContext.h"

#include <irrlicht.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace irr;

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: effects_shots GAME_DIR OUT.png wakes|nowakes|flames [close]\n");
        return 2;
    }
    const bool flames = std::strcmp(argv[3], "flames") == 0;
    // Close: low behind the stern, where the idle flames show against the transom.
    const bool close = argc == 5 && std::strcmp(argv[4], "close") == 0;
    SIrrlichtCreationParameters p;
    p.DriverType = video::EDT_OPENGL;
    p.WindowSize = core::dimension2du(1024, 768);
    p.Doublebuffer = false;  // the screenshot reads the front buffer
    IrrlichtDevice* device = createDeviceEx(p);
    if (!device) return 1;
    kelvane::EngineContext engine(device);
    scene::ISceneManager* smgr = device->getSceneManager();
    video::IVideoDriver* driver = device->getVideoDriver();

    scene::ISceneNode* ground = smgr->addEmptySceneNode();
    ground->setName("terrain");
    scene::ISceneNode* lake = smgr->addCubeSceneNode(1.f, ground);
    lake->setScale(core::vector3df(2000, 1, 4000));
    lake->setVisible(false);
    kelvane::createSimpleWater(engine);
    smgr->setAmbientLight(video::SColorf(0.6f, 0.6f, 0.6f));
    smgr->addLightSceneNode(nullptr, core::vector3df(200, 400, 200), video::SColorf(1, 1, 1), 2000);

    scene::IAnimatedMesh* mesh = smgr->getMesh("models/boat.obj");
    if (!mesh) return 1;
    scene::ISceneNode* boat = smgr->addEmptySceneNode();
    boat->setPosition(core::vector3df(0, 0, 1500));  // the model's origin is on its waterline
    scene::IMeshSceneNode* hull = smgr->addMeshSceneNode(mesh->getMesh(0), boat);
    kelvane::BoatParticleLook look;
    look.wakes = std::strcmp(argv[3], "nowakes") != 0;
    look.colourScale = 1.f;  // over the simple water
    std::unique_ptr<kelvane::BoatEffects> effects = kelvane::boatParticleEffects(look)(hull);
    scene::ICameraSceneNode* camera = smgr->addCameraSceneNode();

    // Full speed: about 6 units a frame at 40 frames a second.
    const float perFrame = 6.f;
    u32 now = 0;
    for (int frame = 0; frame < 160 && device->run(); ++frame) {
        now += 25;
        device->getTimer()->setTime(now);
        boat->setPosition(boat->getPosition() + core::vector3df(0, 0, -perFrame));
        const core::vector3df at = boat->getPosition();
        camera->setPosition(at + (close ? core::vector3df(6, 5, 28) : core::vector3df(0, 22, 55)));
        camera->setTarget(at + (close ? core::vector3df(0, 1, 0) : core::vector3df(0, 0, -30)));
        if (flames && frame == 120) effects->startFlames();
        smgr->getRootSceneNode()->OnAnimate(now);
        if (effects) effects->update(0.025f);
        driver->beginScene(true, true, video::SColor(255, 120, 150, 180));
        smgr->drawAll();
        driver->endScene();
    }
    video::IImage* shot = driver->createScreenShot();
    const bool written = shot && driver->writeImageToFile(shot, argv[2]);
    if (shot) shot->drop();
    effects.reset();
    engine.set(nullptr);
    device->drop();
    return written ? 0 : 1;
}
