#include "game/effects/ShaderMaterials.h"
#include "game/engine/EngineContext.h"

#include "RecordingServices.h"

#include <gtest/gtest.h>

using namespace irr;
using kelvane::ShaderMaterials;

namespace {

class ShaderNull : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = createDevice(video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        engine.set(device);
    }
    void TearDown() override
    {
        engine.set(nullptr);
        device->drop();
    }
    kelvane::EngineContext engine;
    IrrlichtDevice* device = nullptr;
};

TEST(ShaderNames, EachSlotNamesItsFilePair)
{
    const struct {
        int slot;
        const char* name;
    } cases[] = {{0, "depth_lighted"}, {1, "depth_lighted"}, {2, "depth_lighted"}, {3, "water"},
                 {4, "vertexcolor"},   {5, "unknown"},       {-1, "unknown"}};
    for (const auto& c : cases) EXPECT_STREQ(ShaderMaterials::getShaderName(c.slot), c.name) << c.slot;
}

TEST_F(ShaderNull, WithoutShaderSupportEveryRequestGetsItsOwnFallback)
{
    ShaderMaterials* shader = new ShaderMaterials(engine, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shader->getMaterialType(kelvane::kShaderWater, video::EMT_TRANSPARENT_ALPHA_CHANNEL),
                  video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    // Nothing was fixed: another fallback is answered as asked.
    EXPECT_EQ(shader->getMaterialType(kelvane::kShaderWater, video::EMT_SOLID), video::EMT_SOLID);
    EXPECT_EQ(shader->getMaterialType(kelvane::kShaderLit), video::EMT_SOLID);
    shader->drop();
}

TEST_F(ShaderNull, ADriverWithoutGlslKeepsTheFirstFallbackOfEachSlot)
{
    ShaderMaterials* shader = new ShaderMaterials(engine, true);
    EXPECT_EQ(shader->getMaterialType(kelvane::kShaderLitDetail, video::EMT_DETAIL_MAP), video::EMT_DETAIL_MAP);
    EXPECT_EQ(shader->getMaterialType(kelvane::kShaderLitDetail, video::EMT_SOLID), video::EMT_DETAIL_MAP);
    EXPECT_EQ(shader->getMaterialType(kelvane::kShaderVertexColour, video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF),
              video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF);
    // Outside the table: the fallback, nothing stored.
    EXPECT_EQ(shader->getMaterialType(7, video::EMT_LIGHTMAP), video::EMT_LIGHTMAP);
    EXPECT_EQ(shader->getMaterialType(7, video::EMT_SOLID), video::EMT_SOLID);
    shader->drop();
}

TEST_F(ShaderNull, LitSlotsDifferOnlyInTheirSwitches)
{
    ShaderMaterials* shader = new ShaderMaterials(engine, false);
    video::IVideoDriver* driver = device->getVideoDriver();
    // The null driver keeps no transforms (identity); the OpenGL tests set one.
    const core::matrix4 world = driver->getTransform(video::ETS_WORLD);
    RecordingServices slot[3] = {RecordingServices(driver), RecordingServices(driver), RecordingServices(driver)};
    for (int i = 0; i < 3; ++i) shader->OnSetConstants(&slot[i], i);

    const std::vector<std::string> lit = {"fog_dist", "fog_start", "fog_color", "g_world",
                                          "g_linearFog", "tex", "g_enableSpectral"};
    const std::vector<std::string> detail = {"fog_dist", "fog_start",      "fog_color", "g_world",         "g_linearFog",
                                             "tex",      "g_enableDetail", "detailmap", "g_enableSpectral"};
    EXPECT_EQ(slot[0].names(), lit);
    EXPECT_EQ(slot[1].names(), lit);
    EXPECT_EQ(slot[2].names(), detail);

    const RecordedConstant* colour = slot[0].find("fog_color");
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(colour->pixel);
    EXPECT_EQ(colour->floats, (std::vector<float>{55 / 255.f, 75 / 255.f, 108 / 255.f}));
    EXPECT_EQ(slot[0].find("fog_dist")->floats, std::vector<float>{10.f});
    EXPECT_EQ(slot[0].find("fog_start")->floats, std::vector<float>{0.f});
    const RecordedConstant* g = slot[1].find("g_world");
    EXPECT_FALSE(g->pixel);
    EXPECT_EQ(g->floats, std::vector<float>(world.pointer(), world.pointer() + 16));

    // The integer constants go over as integers (samplers, switches).
    const struct {
        int slot;
        const char* name;
        irr::s32 value;
    } ints[] = {{0, "tex", 0},          {0, "g_enableSpectral", 0}, {1, "g_enableSpectral", 1},
                {2, "g_enableSpectral", 0}, {2, "g_enableDetail", 1}, {2, "detailmap", 3},
                {0, "g_linearFog", 1}};
    for (const auto& c : ints) {
        const RecordedConstant* r = slot[c.slot].find(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_TRUE(r->integer) << c.name;
        EXPECT_EQ(r->ints, std::vector<irr::s32>{c.value}) << c.slot << " " << c.name;
    }
    EXPECT_FALSE(slot[0].registers || slot[0].bools);
    shader->drop();
}

TEST_F(ShaderNull, LinearFogSwitchReachesEveryShader)
{
    ShaderMaterials* shader = new ShaderMaterials(engine, false);
    EXPECT_TRUE(shader->linearFog());
    shader->setLinearFog(false);
    for (int slot : {0, 3, 4}) {
        RecordingServices s(device->getVideoDriver());
        shader->OnSetConstants(&s, slot);
        ASSERT_NE(s.find("g_linearFog"), nullptr) << slot;
        EXPECT_EQ(s.find("g_linearFog")->ints, std::vector<irr::s32>{0}) << slot;
    }
    RecordingServices colour(device->getVideoDriver());
    shader->OnSetConstants(&colour, kelvane::kShaderVertexColour);
    EXPECT_EQ(colour.names(), std::vector<std::string>{"g_linearFog"});
    RecordingServices none(device->getVideoDriver());
    shader->OnSetConstants(&none, 9);
    EXPECT_TRUE(none.constants.empty());
    shader->drop();
}

TEST_F(ShaderNull, WaterConstantsFollowTheMirrorCameraAndTheFrameTime)
{
    ShaderMaterials* shader = new ShaderMaterials(engine, false);
    video::IVideoDriver* driver = device->getVideoDriver();
    shader->setWaterTime(100000);
    RecordingServices plain(driver);
    shader->OnSetConstants(&plain, kelvane::kShaderWater);
    EXPECT_EQ(plain.names(), (std::vector<std::string>{"g_enableReflect", "g_time", "g_waterColor", "g_texNormalMap",
                                                       "g_texReflect", "g_texRefract", "g_linearFog"}));
    EXPECT_EQ(plain.find("g_enableReflect")->ints, std::vector<irr::s32>{0});
    EXPECT_FLOAT_EQ(plain.find("g_time")->floats.at(0), 1.0f);
    EXPECT_FALSE(plain.find("g_time")->pixel);
    EXPECT_EQ(plain.find("g_waterColor")->floats, (std::vector<float>{55 / 255.f, 75 / 255.f, 108 / 255.f, 0.7f}));
    for (const auto& [name, unit] : {std::pair{"g_texNormalMap", 0}, {"g_texReflect", 1}, {"g_texRefract", 2}}) {
        EXPECT_TRUE(plain.find(name)->integer) << name;
        EXPECT_EQ(plain.find(name)->ints, std::vector<irr::s32>{unit}) << name;
    }

    scene::ICameraSceneNode* mirror = device->getSceneManager()->addCameraSceneNode(
        nullptr, core::vector3df(10, -20, 30), core::vector3df(0, 0, 0), -1, false);
    mirror->render();  // works out its view
    const core::matrix4 world = driver->getTransform(video::ETS_WORLD);
    shader->setReflectionCamera(mirror);
    RecordingServices reflecting(driver);
    shader->OnSetConstants(&reflecting, kelvane::kShaderWater);
    EXPECT_EQ(reflecting.find("g_enableReflect")->ints, std::vector<irr::s32>{1});
    const RecordedConstant* m = reflecting.find("g_reflectWorldViewProj");
    ASSERT_NE(m, nullptr);
    const core::matrix4 expected = mirror->getProjectionMatrix() * (mirror->getViewMatrix() * world);
    EXPECT_EQ(m->floats, std::vector<float>(expected.pointer(), expected.pointer() + 16));
    EXPECT_EQ(reflecting.names().at(1), "g_reflectWorldViewProj");
    shader->setReflectionCamera(nullptr);
    shader->drop();
}

} // namespace
