#pragma once
// A null device whose working directory is the generated game folder, as the
// game's own start-up arranges it.

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <string>

class GameFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    irr::video::IImage* loadImage(const std::string& path) const; // caller drops

    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* scene = nullptr;
    irr::io::IFileSystem* files = nullptr;
};
