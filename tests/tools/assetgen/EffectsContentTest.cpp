#include "GameFolder.h"

#include <string>

using namespace irr;

namespace {
core::dimension2du sizeOf(video::IImage* image) { return image ? image->getDimension() : core::dimension2du(0, 0); }
} // namespace

TEST_F(GameFolder, RampRisesTowardsWhereThePathRuns) {
    scene::IAnimatedMesh* animated = scene->getMesh("models/ramp.3ds");
    ASSERT_NE(animated, nullptr);
    scene::IMesh* mesh = animated->getMesh(0);
    ASSERT_GT(mesh->getMeshBufferCount(), 0u);
    EXPECT_NE(mesh->getMeshBuffer(0)->getVertexCount(), 0u);
    // Placed with its local +x along the path: the boat comes in low at -x
    // and leaves high at +x. The jump probes the ramp from above.
    scene::ITriangleSelector* selector = scene->createTriangleSelector(mesh, nullptr);
    auto surface = [&](float x, core::triangle3df* hitTriangle) {
        core::vector3df hit;
        core::triangle3df triangle;
        scene::ISceneNode* node = nullptr;
        const core::line3df ray(x, 1000, 0, x, -1000, 0);
        if (!scene->getSceneCollisionManager()->getCollisionPoint(ray, selector, hit, triangle, node)) return -1000.0f;
        if (hitTriangle) *hitTriangle = triangle;
        return hit.Y;
    };
    core::triangle3df top;
    const float low = surface(-25, nullptr), middle = surface(0, &top), high = surface(25, nullptr);
    selector->drop();
    EXPECT_GT(low, 0.0f);
    EXPECT_GT(middle, low);
    EXPECT_GT(high, middle + 5.0f);
    // The top faces up (the reader computes normals from the winding).
    EXPECT_GT(top.getNormal().normalize().Y, 0.5f);
    // Raised to -15 with a vertical scale of 0.5 it must stand out of the water.
    EXPECT_GT(high * 0.5f - 15.0f, 5.0f);
    EXPECT_LT(low * 0.5f - 15.0f, 1.0f);
}

TEST_F(GameFolder, NitroTankPicturesAreConsistent) {
    video::IImage* back = loadImage("hud/nitro-back.png");
    video::IImage* front = loadImage("hud/nitro-front.png");
    video::IImage* mask = loadImage("hud/nitro-mask.png");
    video::IImage* contents = loadImage("hud/nitro-contents.png");
    video::IImage* full = loadImage("hud/nitro-contents-full.png");
    ASSERT_TRUE(back && front && mask && contents && full);
    // The tank only works when the liquid strip is as wide as the window
    // and taller than it, and both strips are alike.
    EXPECT_EQ(sizeOf(mask).Width, sizeOf(contents).Width);
    EXPECT_LT(sizeOf(mask).Height, sizeOf(contents).Height);
    EXPECT_EQ(sizeOf(full), sizeOf(contents));
    // An empty tank shows the strip's top: nothing there; a full one its bottom.
    EXPECT_EQ(contents->getPixel(sizeOf(contents).Width / 2, 2).getAlpha(), 0u);
    EXPECT_GT(contents->getPixel(sizeOf(contents).Width / 2, sizeOf(contents).Height - 3).getAlpha(), 200u);
    EXPECT_GT(mask->getPixel(sizeOf(mask).Width / 2, sizeOf(mask).Height / 2).getBlue(), 200u);
    for (video::IImage* i : {back, front, mask, contents, full}) i->drop();
}

TEST_F(GameFolder, BannerFramesAndGraphBlipsAreComplete) {
    for (int f = 1; f <= 15; ++f) {
        video::IImage* frame = loadImage("hud/nitro" + std::to_string(f) + ".png");
        ASSERT_NE(frame, nullptr) << f;
        // Drawn with the source rectangle (0, 0)-(376, 140).
        EXPECT_GE(sizeOf(frame).Width, 376u);
        EXPECT_GE(sizeOf(frame).Height, 140u);
        frame->drop();
    }
    for (int i = 0; i < 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "hud/graphblip%02d.png", i);
        video::IImage* blip = loadImage(name);
        ASSERT_NE(blip, nullptr) << name;
        EXPECT_EQ(sizeOf(blip), core::dimension2du(64, 64));
        blip->drop();
    }
}

TEST_F(GameFolder, WaterAndParticlePicturesLoad) {
    video::IImage* strip = loadImage("materials/textures/perlin.png");
    ASSERT_NE(strip, nullptr);
    // Sixteen square frames side by side.
    EXPECT_EQ(sizeOf(strip).Width % 16, 0u);
    EXPECT_EQ(sizeOf(strip).Width / 16, sizeOf(strip).Height);
    strip->drop();
    for (const char* name : {"materials/textures/water.png", "particles/smoke.png", "particles/fireball.png", "materials/grass.png",
                             "materials/rampflat.png"}) {
        video::IImage* image = loadImage(name);
        ASSERT_NE(image, nullptr) << name;
        image->drop();
    }
    // The simple water is drawn blended: it must let some of the bed through.
    video::IImage* water = loadImage("materials/textures/water.png");
    EXPECT_LT(water->getPixel(3, 3).getAlpha(), 250u);
    water->drop();
    // Particles add their colour: a puff's corners must add nothing, its
    // middle must show.
    for (const char* name : {"particles/smoke.png", "particles/fireball.png"}) {
        video::IImage* puff = loadImage(name);
        const core::dimension2du size = puff->getDimension();
        for (const core::vector2di& corner : {core::vector2di(0, 0), core::vector2di(size.Width - 1, size.Height - 1)}) {
            const video::SColor c = puff->getPixel(corner.X, corner.Y);
            EXPECT_LT(c.getRed() + c.getGreen() + c.getBlue(), 6u) << name;
        }
        u32 middle = 0;
        for (u32 y = size.Height / 2 - 4; y < size.Height / 2 + 4; ++y)
            for (u32 x = size.Width / 2 - 4; x < size.Width / 2 + 4; ++x) middle += puff->getPixel(x, y).getAverage();
        EXPECT_GT(middle / 64, 60u) << name;
        puff->drop();
    }
}
