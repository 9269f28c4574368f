#include "GameFolder.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace irr;

TEST_F(GameFolder, BoatFitsTheRaceLayout) {
    scene::IAnimatedMesh* mesh = scene->getMesh("models/boat.obj");
    ASSERT_NE(mesh, nullptr);
    const core::aabbox3df box = mesh->getMesh(0)->getBoundingBox();
    const core::vector3df size = box.getExtent();
    // Boats run 15 apart side by side: narrower than that with room between.
    EXPECT_LT(size.X, 9.0f);
    // Longer than wide, along z, the direction the group travels in.
    EXPECT_GT(size.Z, 1.8f * size.X);
    EXPECT_LT(size.Z, 30.0f);
    // The origin is on the waterline (the group rides on the water): the
    // hull reaches below it and the boat stands a few units above it.
    EXPECT_LT(box.MinEdge.Y, 0.0f);
    EXPECT_GT(box.MinEdge.Y, -3.0f);
    EXPECT_GT(box.MaxEdge.Y, 2.0f);
    EXPECT_LT(box.MaxEdge.Y, 8.0f);
}

class BoatTexture : public GameFolder, public ::testing::WithParamInterface<const char*> {};

TEST_P(BoatTexture, LoadsAsAnOpaqueSquare) {
    video::IImage* image = loadImage(GetParam());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDimension().Width, image->getDimension().Height);
    EXPECT_EQ(image->getPixel(5, 5).getAlpha(), 255u);
    image->drop();
}

INSTANTIATE_TEST_SUITE_P(Colours, BoatTexture,
                         ::testing::Values("materials/purpleboat.png", "materials/blueboat.png", "materials/greenboat.png",
                                           "materials/yellowboat.png"));

namespace {
struct Pieces {
    video::IImage* first = nullptr;
    video::IImage* middle = nullptr;
    video::IImage* last = nullptr;
};
} // namespace

class HudBarPictures : public GameFolder {
protected:
    Pieces load(const std::string& colour, const char* first, const char* last) {
        Pieces p;
        p.first = loadImage("hud/" + colour + "_" + first + ".png");
        p.middle = loadImage("hud/" + colour + "_middle.png");
        p.last = loadImage("hud/" + colour + "_" + last + ".png");
        return p;
    }
    void drop(Pieces& p) {
        for (video::IImage* i : {p.first, p.middle, p.last})
            if (i) i->drop();
    }
};

TEST_F(HudBarPictures, SideBarPiecesLineUpUnderTheMarker) {
    for (const char* colour : {"purple", "yellow"}) {
        SCOPED_TRACE(colour);
        Pieces p = load(colour, "top", "bottom");
        ASSERT_TRUE(p.first && p.middle && p.last);
        // All pieces are drawn at the bar's left edge, the width taken from
        // the middle piece.
        const u32 w = p.middle->getDimension().Width;
        EXPECT_EQ(p.first->getDimension().Width, w);
        EXPECT_EQ(p.last->getDimension().Width, w);
        // The marker runs from 13 to width - 12 and must lie on the fill.
        ASSERT_GT(w, 26u);
        for (u32 x = 13; x < w - 12; ++x) EXPECT_EQ(p.middle->getPixel(x, 0).getAlpha(), 255u) << x;
        // A bar is never shorter than 32 pixels: both caps must fit in that.
        EXPECT_LE(p.first->getDimension().Height + p.last->getDimension().Height, 32u);
        // The middle piece repeats downwards: its top and bottom rows match.
        const u32 h = p.middle->getDimension().Height;
        for (u32 x = 0; x < w; ++x) EXPECT_EQ(p.middle->getPixel(x, 0).color, p.middle->getPixel(x, h - 1).color);
        drop(p);
    }
}

TEST_F(HudBarPictures, TargetBarPiecesFitTheNarrowestBar) {
    for (const char* colour : {"green", "blue"}) {
        SCOPED_TRACE(colour);
        Pieces p = load(colour, "left", "right");
        ASSERT_TRUE(p.first && p.middle && p.last);
        const u32 h = p.middle->getDimension().Height;
        EXPECT_EQ(p.first->getDimension().Height, h);
        EXPECT_EQ(p.last->getDimension().Height, h);
        // The bar is at least 60 wide, so both caps must fit in 60.
        EXPECT_LE(p.first->getDimension().Width + p.last->getDimension().Width, 60u);
        // Markers and the point counter sit from row 25 down: the fill is there.
        ASSERT_GT(h, 40u);
        for (u32 y = 26; y < h - 1; ++y) EXPECT_GT(p.middle->getPixel(0, y).getAlpha(), 200u) << y;
        drop(p);
    }
}

class SoundFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG);
        // The game's own mixer format.
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
    static Mix_Chunk* load(const std::string& name) {
        return Mix_LoadWAV((std::string(KELVANE_GAME_DIR) + "/sounds/" + name).c_str());
    }
};

TEST_F(SoundFiles, EveryPreloadedSoundDecodesToSamples) {
    for (const char* name : {"wake.ogg", "motor.ogg", "nitro_tick.wav", "nitro_boost.wav", "ramp_up.wav", "splash01.wav", "nitro.ogg"}) {
        Mix_Chunk* chunk = load(name);
        ASSERT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
        // 16-bit stereo frames; even the shortest tick lasts 50 ms.
        EXPECT_GT(chunk->alen, 22050u * 4 / 20) << name;
        Mix_FreeChunk(chunk);
    }
}

TEST_F(SoundFiles, EngineAndWaterLoopsJoinWithoutAClick) {
    for (const char* name : {"motor.ogg", "wake.ogg"}) {
        Mix_Chunk* chunk = load(name);
        ASSERT_NE(chunk, nullptr) << name;
        const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        const std::size_t frames = chunk->alen / 4;
        ASSERT_GT(frames, 22050u);
        std::vector<int> steps;
        for (std::size_t i = 1; i < frames; ++i) steps.push_back(std::abs(s[2 * i] - s[2 * (i - 1)]));
        std::sort(steps.begin(), steps.end());
        const int typical = steps[steps.size() * 99 / 100];
        const int wrap = std::abs(s[0] - s[2 * (frames - 1)]);
        EXPECT_LE(wrap, typical * 2 + 200) << name << ": first " << s[0] << ", last " << s[2 * (frames - 1)] << ", frames " << frames;
        Mix_FreeChunk(chunk);
    }
}
