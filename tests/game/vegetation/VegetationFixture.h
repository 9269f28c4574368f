#pragma once
// A null device whose file system works in the built game folder, so the
// bundled tree designs are found.
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

namespace kelvane {

class VegetationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        device->getFileSystem()->changeWorkingDirectoryTo(KELVANE_TEST_GAME_DIR);
        smgr = device->getSceneManager();
        camera = smgr->addCameraSceneNode();
        camera->setFarValue(5000);
    }
    void TearDown() override
    {
        if (device) device->drop();
    }
    void placeCamera(const irr::core::vector3df& at, const irr::core::vector3df& target)
    {
        camera->setPosition(at);
        camera->setTarget(target);
        camera->updateAbsolutePosition();
        camera->OnAnimate(0);
        camera->render();  // updates its view frustum
    }

    irr::IrrlichtDevice* device = nullptr;
    irr::scene::ISceneManager* smgr = nullptr;
    irr::scene::ICameraSceneNode* camera = nullptr;
};

} // namespace kelvane
