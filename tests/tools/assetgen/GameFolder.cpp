/*
 * Gives each test its own device; driver, scene and files are borrowed from it and need no drop of
 * their own.
 */
#include "GameFolder.h"

using namespace irr;

void GameFolder::SetUp() {
    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_NULL;
    params.LoggingLevel = ELL_ERROR;
    device = createDeviceEx(params);
    ASSERT_NE(device, nullptr);
    driver = device->getVideoDriver();
    scene = device->getSceneManager();
    files = device->getFileSystem();
    ASSERT_TRUE(files->changeWorkingDirectoryTo(KELVANE_GAME_DIR));
}

void GameFolder::TearDown() {
    // Runs even after a fatal failure in SetUp, when device may still be null.
    if (device) device->drop();
}

video::IImage* GameFolder::loadImage(const std::string& path) const {
    return driver->createImageFromFile(path.c_str());
}
