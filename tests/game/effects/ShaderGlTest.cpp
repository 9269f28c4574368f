// The shader manager and the shader water on the OpenGL driver (Mesa under a
// virtual X server, see CMakeLists.txt), compiling the game folder's own
// shaders.

#include "game/core/FourCC.h"
#include "game/effects/CFogSkyBoxSceneNode.h"
#include "game/effects/CWakeParticleSystemSceneNode.h"
#include "game/effects/ShaderMaterials.h"
#include "game/effects/UnderwaterGroundClip.h"
#include "game/effects/Water.h"
#include "game/engine/EngineContext.h"
#include "game/engine/SceneHelpers.h"
#include "game/shell/CourseMaterials.h"

#include "RecordingServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace irr;
using kelvane::ShaderMaterials;
using kelvane::WaterModule;

namespace {

// Gives each test a fresh Irrlicht device on the OpenGL driver, with the process standing in the
// game folder so that relative paths such as "shaders/water_ps.glsl" resolve. The pointers stay
// null when SetUp stops early, and TearDown still runs then, so both it and derived fixtures have
// to test device before using it.
class GlDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        char cwd[4096];
        // Remembered before the chdir below, so that TearDown can go back. It stays empty if the
        // test was skipped above, which tells TearDown that there is nothing to restore.
        oldDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(chdir(KELVANE_TEST_GAME_DIR), 0);
        ASSERT_EQ(access("shaders/water_ps.glsl", R_OK), 0) << "build the game's data files first";
        SIrrlichtCreationParameters params;
        params.DriverType = video::EDT_OPENGL;
        params.WindowSize = core::dimension2du(320, 240);
        device = createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        engine.set(device);
        driver = device->getVideoDriver();
        smgr = device->getSceneManager();
        // Virtual time starts at zero for every test; tests that need another time set it
        // themselves.
        device->getTimer()->setTime(0);
        device->getTimer()->start();
    }
    void TearDown() override
    {
        // The engine lets go of the device before the last reference is dropped, so it never holds
        // a pointer to a destroyed one.
        engine.set(nullptr);
        if (device) device->drop();
        if (!oldDir_.empty() && chdir(oldDir_.c_str()) != 0) return;
    }

    kelvane::EngineContext engine;
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    scene::ISceneManager* smgr = nullptr;

private:
    std::string oldDir_;
};

using ShaderGl = GlDevice;

// Requests five slots, each with the fallback whose blending it needs, and checks that the answers
// are new, distinct materials rather than the fallbacks.
TEST_F(ShaderGl, EachSlotCompilesOnceIntoItsOwnWrappedMaterial)
{
    ShaderMaterials* shader = new ShaderMaterials(engine, true);
    const s32 lit = shader->getMaterialType(kelvane::kShaderLit);
    const s32 specular = shader->getMaterialType(kelvane::kShaderLitSpecular);
    const s32 detail = shader->getMaterialType(kelvane::kShaderLitDetail, video::EMT_DETAIL_MAP);
    const s32 water = shader->getMaterialType(kelvane::kShaderWater, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    const s32 leaves = shader->getMaterialType(kelvane::kShaderVertexColour, video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF);
    const s32 ids[] = {lit, specular, detail, water, leaves};
    for (int i = 0; i < 5; ++i) {
        // EMT_ONETEXTURE_BLEND is the highest built-in material type and added renderers are
        // numbered after it. A greater id therefore means a compiled shader, while a slot that
        // fell back would return one of the built-in numbers.
        ASSERT_GT(ids[i], video::EMT_ONETEXTURE_BLEND) << "slot " << i << " did not compile";
        EXPECT_STREQ(driver->getMaterialRendererName(static_cast<u32>(ids[i])), "ShaderRenderer") << i;
        // Comparing only with earlier entries still covers each pair once: five ids give ten
        // comparisons.
        for (int j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
    }
    // A compiled slot answers with its material whatever the fallback.
    EXPECT_EQ(shader->getMaterialType(kelvane::kShaderLitDetail, video::EMT_SOLID), detail);
    // The water inherits the blending of its fallback; the lit shaders are solid.
    EXPECT_TRUE(driver->getMaterialRenderer(static_cast<u32>(water))->isTransparent());
    EXPECT_FALSE(driver->getMaterialRenderer(static_cast<u32>(lit))->isTransparent());
    // Zero is Irrlicht's answer for a material that the hardware can draw in full.
    EXPECT_EQ(driver->getMaterialRenderer(static_cast<u32>(lit))->getRenderCapability(), 0);
    shader->drop();
}

// Builds a small shader folder in which the water's pixel shader cannot compile, the vertex colour
// files are absent and the lit pair is intact, then checks that each slot succeeds or falls back
// on its own.
TEST_F(ShaderGl, ABrokenOrMissingShaderKeepsTheFirstFallback)
{
    // The process id keeps test processes that run at the same time out of each other's folders.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kelvane-shaders-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "shaders");
    for (const char* f : {"water_vs.glsl", "depth_lighted_vs.glsl", "depth_lighted_ps.glsl"})
        std::filesystem::copy_file(std::string("shaders/") + f, dir / "shaders" / f);
    // The undeclared name makes compilation fail although the file itself is found. The temporary
    // stream closes at the end of the statement, so the text is on disk before the shader manager
    // reads it.
    std::ofstream(dir / "shaders/water_ps.glsl") << "#version 120\nvoid main() { gl_FragColor = undefinedThing; }\n";
    // Has to come before the first material request, because the shader files are looked up
    // relative to this directory.
    device->getFileSystem()->changeWorkingDirectoryTo(dir.c_str());

    ShaderMaterials* shader = new ShaderMaterials(engine, true);
    EXPECT_EQ(shader->getMaterialType(kelvane::kShaderWater, video::EMT_TRANSPARENT_ALPHA_CHANNEL),
              video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    // The second request passes EMT_SOLID but still gets the alpha channel type from the first
    // one: a failed slot remembers its first fallback and ignores later ones.
    EXPECT_EQ(shader->getMaterialType(kelvane::kShaderWater, video::EMT_SOLID), video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    // No vertexcolor files at all.
    EXPECT_EQ(shader->getMaterialType(kelvane::kShaderVertexColour, video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF),
              video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF);
    // The lit pair was copied whole, so this slot compiles even though two others in the same
    // manager failed.
    EXPECT_GT(shader->getMaterialType(kelvane::kShaderLit), video::EMT_ONETEXTURE_BLEND);
    shader->drop();
    // Moves back to the game folder before the temporary one is deleted, so that the working
    // directory is not removed from under the process.
    device->getFileSystem()->changeWorkingDirectoryTo(KELVANE_TEST_GAME_DIR);
    std::filesystem::remove_all(dir);
}

TEST_F(ShaderGl, ARisingRampIsLitLikeTheBuoysUnlessTheWaterIsSimpleAndFoggedAlways)
{
    ShaderMaterials* shader = new ShaderMaterials(engine, true);
    const s32 lit = shader->getMaterialType(kelvane::kShaderLit);
    ASSERT_GT(lit, video::EMT_ONETEXTURE_BLEND);
    scene::IMesh* cube = smgr->getGeometryCreator()->createCubeMesh();
    struct Case {
        int water;
        ShaderMaterials* shader;
        s32 type;
    };
    // Water 2 and 1 with a shader manager give the lit material. Water 0 gives the solid one
    // despite the manager, and so does water 2 when there is no manager.
    for (const Case& c : {Case{2, shader, lit}, Case{1, shader, lit}, Case{0, shader, video::EMT_SOLID},
                          Case{2, nullptr, video::EMT_SOLID}}) {
        // A new node for each case takes its own copy of the mesh's materials, so the look applied
        // in one case cannot carry over into the next.
        scene::IMeshSceneNode* ramp = smgr->addMeshSceneNode(cube);
        kelvane::courseRampLook(c.shader, c.water)(ramp);
        EXPECT_EQ(ramp->getMaterial(0).MaterialType, c.type) << "water " << c.water;
        EXPECT_TRUE(ramp->getMaterial(0).FogEnable) << "water " << c.water;
        ramp->remove();
    }
    // createCubeMesh hands its caller a reference, which is released here; the nodes held their
    // own while they existed.
    cube->drop();
    shader->drop();
}

// Records the slot of every constants call the engine makes.
class WatchedShader : public ShaderMaterials {
public:
    explicit WatchedShader(const kelvane::EngineContext& engine) : ShaderMaterials(engine, true) {}
    // Notes the slot, which the engine passes as user data, and then forwards to the base class so
    // that the draw still receives its real constants.
    void OnSetConstants(video::IMaterialRendererServices* services, s32 userData) override
    {
        slots.push_back(userData);
        ShaderMaterials::OnSetConstants(services, userData);
    }
    std::vector<s32> slots;
};

// Checks the constants callback twice: first through a real draw, for the slot it is given, then
// by calling it directly with a recorder, for the values it sends.
TEST_F(ShaderGl, TheEngineAsksForConstantsWithTheSlotAndTheCurrentTransforms)
{
    auto* shader = new WatchedShader(engine);
    scene::IMeshSceneNode* cube = smgr->addCubeSceneNode(10.f, nullptr, -1, core::vector3df(0, 0, 30));
    // The cast is needed because a material added at run time has a number but no enumerator.
    cube->setMaterialType(static_cast<video::E_MATERIAL_TYPE>(shader->getMaterialType(kelvane::kShaderLitSpecular)));
    // The camera looks straight at the cube 30 units ahead. If the cube were out of view it would
    // be culled, and no constants would be asked for.
    smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 30));
    driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
    smgr->drawAll();
    driver->endScene();
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(shader->slots.empty());
    for (s32 slot : shader->slots) EXPECT_EQ(slot, kelvane::kShaderLitSpecular);

    core::matrix4 world;
    world.setTranslation(core::vector3df(3, 4, 5));
    // The callback reads the world matrix from the driver's current state, so it has to be set
    // before the direct call. The comparison then expects all sixteen floats in the matrix's own
    // memory order.
    driver->setTransform(video::ETS_WORLD, world);
    RecordingServices recorded(driver);
    shader->OnSetConstants(&recorded, kelvane::kShaderLitDetail);
    ASSERT_NE(recorded.find("g_world"), nullptr);
    EXPECT_EQ(recorded.find("g_world")->floats, std::vector<float>(world.pointer(), world.pointer() + 16));
    shader->drop();
}

// Stands in for a buoy (or, with a type of its own, a boat's wake): notes
// the state of every render call.
class ProbeNode : public scene::ISceneNode {
public:
    // Without a parent the node hangs under the root and is named "buoy". With one it stays
    // unnamed, so that only its type and its place under the parent identify it.
    explicit ProbeNode(scene::ISceneManager* smgr, scene::ISceneNode* parent = nullptr,
                       scene::ESCENE_NODE_TYPE type = scene::ESNT_UNKNOWN)
        : scene::ISceneNode(parent ? parent : smgr->getRootSceneNode(), smgr, -1), type_(type)
    {
        if (!parent) setName("buoy");
    }
    scene::ESCENE_NODE_TYPE getType() const override { return type_; }
    // The scene manager renders only nodes that have registered for the current drawAll, and the
    // base call passes the registration on to the children.
    void OnRegisterSceneNode() override
    {
        if (IsVisible) SceneManager->registerNodeForRendering(this);
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override
    {
        // Both clipPlanes and timer are dereferenced here and start out null, so they must be set
        // before the first frame is drawn.
        const kelvane::ClipPlaneTable& clip = *clipPlanes;
        // Adds one entry for each render call, so the length of the list tells how many passes
        // drew the node and its order tells which came first.
        calls.push_back({timer->held(), clip.enabled(0), clip.get(0), SceneManager->getActiveCamera()});
    }
    // Used for culling: the node is recorded only in passes whose camera has this 2 unit box in
    // view.
    const core::aabbox3df& getBoundingBox() const override { return box_; }
    struct Call {
        bool held;
        bool clipped;
        core::plane3df plane;
        scene::ICameraSceneNode* camera;
    };
    std::vector<Call> calls;
    const kelvane::ClipPlaneTable* clipPlanes = nullptr;  // the water's
    const kelvane::EngineTimer* timer = nullptr;          // the game's

private:
    core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    scene::ESCENE_NODE_TYPE type_;
};

// Adds a shader manager and a clip plane table to the device, and a course to draw. Tests build
// the course between the water's beforeLoad and afterLoad, because afterLoad works on the nodes it
// finds in the scene.
class WaterGl : public GlDevice {
protected:
    void SetUp() override
    {
        GlDevice::SetUp();
        // A skip or failed assertion in the base SetUp returns only from that function, so this
        // one has to stop by itself when there is no device.
        if (!device) return;
        shader = new ShaderMaterials(engine, true);
        clip = kelvane::ClipPlaneTable(driver);
        clip.reset();
    }
    void TearDown() override
    {
        // The manager is released while the device still exists; the base TearDown destroys the
        // device.
        if (shader) shader->drop();
        GlDevice::TearDown();
    }

    // A course: a lake bed 1000 wide named "terrain", a sky, a probe buoy,
    // a boat, and a red tower that only the whole-scene mirror shows.
    void buildCourse()
    {
        // The unit cube is scaled to 1000 by 1 by 1000 around a height of -10, so its top face
        // lies at -9.5, below the water at height 0.
        bed = smgr->addCubeSceneNode(1.f, nullptr, -1, core::vector3df(0, -10, 0),
                                                            core::vector3df(0, 0, 0), core::vector3df(1000, 1, 1000));
        bed->setName("terrain");
        // Lighting is off so that the vertex colours reach the image unchanged and pixels can be
        // counted by colour.
        bed->setMaterialFlag(video::EMF_LIGHTING, false);
        sky = new kelvane::CFogSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               smgr->getRootSceneNode(), smgr, -1);
        // The parent node took its own reference on construction, so the creator's can go. The
        // pointer stays valid until the scene is cleared; the same holds for the two probes below.
        sky->drop();
        probe = new ProbeNode(smgr);
        probe->clipPlanes = &clip;
        probe->timer = &engine.engineTimer();
        probe->drop();
        // An empty node that draws nothing itself; it carries the boat's id and the wake below it.
        boat = smgr->addEmptySceneNode(nullptr, kelvane::fourCC("BOAT"));
        wake = new ProbeNode(smgr, boat, kelvane::kWakeParticleType);
        wake->clipPlanes = &clip;
        wake->timer = &engine.engineTimer();
        wake->drop();
        // Stands from height 20 to 40, in front of the camera. It has no name or id of its own,
        // which keeps it off the list of reflected nodes.
        tower = smgr->addCubeSceneNode(20.f, nullptr, -1, core::vector3df(0, 30, 150));
        tower->setMaterialFlag(video::EMF_LIGHTING, false);
        smgr->getMeshManipulator()->setVertexColors(tower->getMesh(), video::SColor(255, 255, 0, 0));
        camera = smgr->addCameraSceneNode(nullptr, core::vector3df(0, 20, -100), core::vector3df(0, 0, 60));
    }

    // One drawAll produces the whole frame, including the water's image passes, so a single call
    // here can add several entries to a probe's list.
    void frame()
    {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        smgr->drawAll();
        driver->endScene();
    }

    // Pixels of a render target that pass `is`.
    template <typename Test>
    int colouredIn(video::ITexture* target, Test is)
    {
        // A target that cannot be locked gives -1 rather than 0, so callers can tell an unreadable
        // image from one without matching pixels. The texels are read as one run of 32-bit values
        // with no padding between rows.
        const auto* texels = static_cast<const u32*>(target->lock(video::ETLM_READ_ONLY));
        if (!texels) return -1;
        int n = 0;
        const u32 count = target->getSize().Width * target->getSize().Height;
        for (u32 i = 0; i < count; ++i) n += is(video::SColor(texels[i])) ? 1 : 0;
        target->unlock();
        return n;
    }
    int redIn(video::ITexture* target)
    {
        // The tower's pure red (255, 0, 0) passes, while grey or white pixels fail on green and
        // blue.
        return colouredIn(target, [](video::SColor c) { return c.getRed() > 150 && c.getGreen() < 60 && c.getBlue() < 60; });
    }

    ShaderMaterials* shader = nullptr;
    scene::ISceneNode* sky = nullptr;
    scene::IMeshSceneNode* bed = nullptr;
    kelvane::ClipPlaneTable clip;  // the game's, for the water
    ProbeNode* probe = nullptr;
    scene::ISceneNode* boat = nullptr;
    ProbeNode* wake = nullptr;
    scene::IMeshSceneNode* tower = nullptr;
    scene::ICameraSceneNode* camera = nullptr;
};

// Runs a whole course, from loading to unloading, for each reflection setting, and uses the probes
// to check which passes were drawn, in what order and in what state.
TEST_F(WaterGl, EachSettingMakesItsCameraImagesAndList)
{
    const struct {
        int quality;
        bool mirror;
    } cases[] = {{kelvane::kWaterNoReflect, false}, {kelvane::kWaterReflectSome, true}, {kelvane::kWaterReflectAll, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        WaterModule water(engine, *shader, c.quality, clip);
        // Removes the previous setting's nodes. The fixture's node pointers are stale from here
        // until buildCourse sets them again.
        smgr->clear();
        water.beforeLoad();
        buildCourse();
        water.afterLoad();
        ASSERT_TRUE(water.usesShader());
        EXPECT_EQ(water.reflectionCamera() != nullptr, c.mirror);
        EXPECT_EQ(shader->reflectionCamera(), water.reflectionCamera());
        ASSERT_NE(water.refractionTarget(), nullptr);
        // The texture names run opposite to the accessors: the refraction image is called
        // "waterReflect" and the reflection image "waterRefract". Lookups by name have to follow
        // this.
        EXPECT_EQ(water.refractionTarget()->getName().getPath(), "waterReflect");
        EXPECT_EQ(water.refractionTarget()->getSize(), core::dimension2du(512, 512));
        EXPECT_EQ(water.reflectionTarget() != nullptr, c.mirror);
        if (water.reflectionTarget()) {
            EXPECT_EQ(water.reflectionTarget()->getName().getPath(), "waterRefract");
            EXPECT_EQ(water.reflectionTarget()->getSize(), core::dimension2du(512, 512));
        }
        // The order matters in this comparison. The tower is absent, and the wake comes in only as
        // a child of the boat.
        EXPECT_EQ(water.reflectedNodes(), (kelvane::NodeList{sky, bed, probe, boat}));

        scene::ISceneNode* surface = water.meshNode();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->getPosition(), core::vector3df(0, 0, 0));
        const video::SMaterial& m = surface->getMaterial(0);
        // The slot is already compiled by now, so this call returns the existing material and the
        // fallback passed here has no effect.
        EXPECT_EQ(m.MaterialType, shader->getMaterialType(kelvane::kShaderWater, video::EMT_TRANSPARENT_ALPHA_CHANNEL));
        EXPECT_EQ(m.getTexture(0), water.normalTexture());
        EXPECT_EQ(m.getTexture(0)->getName().getPath(), "water_perlin");
        // Without a mirror the reflection target is null, and this layer is expected to be empty
        // too.
        EXPECT_EQ(m.getTexture(1), water.reflectionTarget());
        EXPECT_EQ(m.getTexture(2), water.refractionTarget());
        // With repeat wrapping, a lookup just past one edge of the image would bring in texels
        // from the opposite edge.
        EXPECT_EQ(m.TextureLayer[1].TextureWrapU, video::ETC_CLAMP_TO_EDGE);
        EXPECT_EQ(m.TextureLayer[2].TextureWrapV, video::ETC_CLAMP_TO_EDGE);
        EXPECT_FALSE(m.Lighting);
        EXPECT_TRUE(m.FogEnable);

        // Held timer and the clip plane during each pass; all let go afterwards.
        device->getTimer()->setTime(5000);
        frame();
        // With a mirror there are two image passes, so the probe is drawn three times, the last
        // time for the frame itself; without one it is drawn twice.
        const size_t passes = c.mirror ? 2 : 1;
        ASSERT_EQ(probe->calls.size(), passes + 1);
        EXPECT_TRUE(probe->calls[0].held);
        EXPECT_TRUE(probe->calls[0].clipped);
        // A clip plane keeps the side its normal points to. Downwards keeps what lies under the
        // surface, for the refraction image seen from the player's own camera.
        EXPECT_EQ(probe->calls[0].plane.Normal, core::vector3df(0, -1, 0));
        EXPECT_EQ(probe->calls[0].camera, camera);
        if (c.mirror) {
            EXPECT_TRUE(probe->calls[1].held);
            // Upwards keeps what stands above the water, for the mirror image.
            EXPECT_EQ(probe->calls[1].plane.Normal, core::vector3df(0, 1, 0));
            EXPECT_EQ(probe->calls[1].camera, water.reflectionCamera());
            // The player's camera at (0, 20, -100) mirrored in the plane at height 0.
            EXPECT_EQ(water.reflectionCamera()->getAbsolutePosition(), core::vector3df(0, -20, -100));
        }
        // The boat's wake is in the mirror image and the frame, not under the surface.
        ASSERT_EQ(wake->calls.size(), passes);
        // The wake has one call fewer than the probe, so its first entry is the mirror pass if
        // there is one, and otherwise the frame.
        if (c.mirror) {
            EXPECT_EQ(wake->calls[0].camera, water.reflectionCamera());
        }
        EXPECT_FALSE(wake->calls.back().held);
        const ProbeNode::Call& main = probe->calls.back();
        EXPECT_FALSE(main.held);
        EXPECT_FALSE(main.clipped);
        EXPECT_EQ(main.camera, camera);
        EXPECT_TRUE(surface->isVisible());

        // Only the whole-scene mirror shows the tower, which is on no list.
        if (c.mirror) {
            const int red = redIn(water.reflectionTarget());
            // Stops on the -1 of an unreadable target, which would otherwise be reported as a
            // wrong pixel count.
            ASSERT_GE(red, 0) << "render target cannot be read";
            if (c.quality == kelvane::kWaterReflectAll)
                EXPECT_GT(red, 50);
            else
                EXPECT_EQ(red, 0);
        }

        // The next course starts without this course's images.
        const u32 textures = driver->getTextureCount();
        water.beforeLoad();
        EXPECT_EQ(driver->findTexture("waterReflect"), nullptr);
        EXPECT_EQ(driver->findTexture("waterRefract"), nullptr);
        // Each pass owns one image, so the count falls by two with a mirror and by one without.
        EXPECT_EQ(driver->getTextureCount(), textures - passes);
        EXPECT_EQ(shader->reflectionCamera(), nullptr);
        water.endOfRun();
    }
}

// Sets the image size once before loading and once in the middle of a course, and checks that the
// surface's material follows the new images.
TEST_F(WaterGl, TheSurfaceIsDrawnSolidAndItsImagesTakeTheSizeAsked)
{
    WaterModule water(engine, *shader, kelvane::kWaterReflectSome, clip);
    water.setImageSize(256);
    water.beforeLoad();
    buildCourse();
    water.afterLoad();
    ASSERT_TRUE(water.usesShader());
    EXPECT_EQ(water.refractionTarget()->getSize(), core::dimension2du(256, 256));
    EXPECT_EQ(water.reflectionTarget()->getSize(), core::dimension2du(256, 256));
    // Solid: drawn with the opaque scene, writing depth, before the sky.
    const video::IMaterialRenderer* renderer =
        driver->getMaterialRenderer(water.meshNode()->getMaterial(0).MaterialType);
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->isTransparent());

    // Mid-course: new images at once, bound to the surface, the old ones gone.
    const u32 textures = driver->getTextureCount();
    water.setImageSize(128);
    EXPECT_EQ(water.refractionTarget()->getSize(), core::dimension2du(128, 128));
    EXPECT_EQ(water.reflectionTarget()->getSize(), core::dimension2du(128, 128));
    EXPECT_EQ(water.meshNode()->getMaterial(0).getTexture(1), water.reflectionTarget());
    EXPECT_EQ(water.meshNode()->getMaterial(0).getTexture(2), water.refractionTarget());
    // Two images were made and two released, so an unchanged count shows that the old ones did not
    // stay behind.
    EXPECT_EQ(driver->getTextureCount(), textures);
    frame();
    // Looks for any texel that is not zero, which shows that the replacement target really is
    // drawn into.
    EXPECT_GT(colouredIn(water.refractionTarget(), [](video::SColor c) { return c.color != 0; }), 0);
    water.endOfRun();
}

TEST_F(WaterGl, TheNormalMapMovesOnEveryTwoSeconds)
{
    WaterModule water(engine, *shader, kelvane::kWaterNoReflect, clip);
    water.beforeLoad();
    buildCourse();
    water.afterLoad();
    ASSERT_NE(water.normalTexture(), nullptr);
    EXPECT_EQ(water.normalTexture()->getSize(), core::dimension2du(128, 128));
    // Read before simulate, which moves the blend on and replaces this value.
    const int next = water.normalBlend().next;
    water.simulate({0, 2.5f});
    EXPECT_FLOAT_EQ(water.normalBlend().blend, 0.5f);
    // The 2.5 seconds pass the change at 2 seconds, so the frame that was next is now the current
    // one.
    EXPECT_EQ(water.normalBlend().frame, next);
    // The texture now holds a blend of the strip, not its blank start.
    const auto* texels = static_cast<const u32*>(water.normalTexture()->lock(video::ETLM_READ_ONLY));
    ASSERT_NE(texels, nullptr);
    EXPECT_NE(texels[0], 0u);
    water.normalTexture()->unlock();
    water.endOfRun();
}

// The waves move by the frame's time, whatever the engine timer reads while
// the frame draws its passes.
TEST_F(WaterGl, TheWavesMoveByTheFramesTime)
{
    WaterModule water(engine, *shader, kelvane::kWaterNoReflect, clip);
    // A timer value far from the frame's time, so that constants taken from the timer by mistake
    // would show at once.
    device->getTimer()->setTime(999999);
    water.simulate({12345, 0.f});
    RecordingServices constants(device->getVideoDriver());
    shader->OnSetConstants(&constants, kelvane::kShaderWater);
    ASSERT_NE(constants.find("g_time"), nullptr);
    // The frame's time of 12345 reaches the shader divided by 100000; the timer's 999999 would
    // have given 9.99999.
    EXPECT_FLOAT_EQ(constants.find("g_time")->floats.at(0), 0.12345f);
}

TEST_F(WaterGl, WithoutARefractionShaderTheCourseGetsTheSimpleWater)
{
    // A manager created with shaders turned off, used in place of the fixture's, so that the water
    // has no refraction shader to work with.
    ShaderMaterials* off = new ShaderMaterials(engine, false);
    WaterModule water(engine, *off, kelvane::kWaterReflectAll, clip);
    water.beforeLoad();
    buildCourse();
    water.afterLoad();
    EXPECT_FALSE(water.usesShader());
    EXPECT_EQ(water.reflectionCamera(), nullptr);
    EXPECT_EQ(water.refractionTarget(), nullptr);
    EXPECT_EQ(driver->findTexture("waterReflect"), nullptr);
    // The simple water: its scrolling surface over the terrain.
    kelvane::NodeList meshes;
    kelvane::findNodesByType(scene::ESNT_MESH, meshes, smgr->getRootSceneNode());
    bool simple = false;
    // The simple water is recognised by two things together: the built-in alpha channel material
    // and an animator on the same node.
    for (scene::ISceneNode* n : meshes)
        simple |= n->getMaterial(0).MaterialType == video::EMT_TRANSPARENT_ALPHA_CHANNEL && !n->getAnimators().empty();
    EXPECT_TRUE(simple);
    // The simple water is see-through: the ground under it stays whole.
    EXPECT_EQ(water.groundClip(), nullptr);
    water.endOfRun();
    off->drop();
}

TEST_F(WaterGl, TheFrameLeavesOutTheGroundUnderTheOpaqueLake)
{
    WaterModule water(engine, *shader, kelvane::kWaterReflectSome, clip);
    water.beforeLoad();
    buildCourse();
    // Pure green on an unlit bed, so that any of it left in the frame can be counted by colour.
    smgr->getMeshManipulator()->setVertexColors(bed->getMesh(), video::SColor(255, 0, 255, 0));
    water.afterLoad();
    ASSERT_NE(water.groundClip(), nullptr);
    // Without the surface (and so without its passes) the frame shows what
    // the ground left under the lake: nothing of the bed, 9.5 under.
    water.meshNode()->setVisible(false);
    // The frame drawn into a picture of its own, to be read back.
    video::ITexture* picture = driver->addRenderTargetTexture(core::dimension2du(256, 256), "frame");
    ASSERT_NE(picture, nullptr);
    // Draws one frame into the picture and counts its green pixels. The target is cleared on each
    // call, so the second count owes nothing to the first, and it is unset again before the
    // picture is read.
    const auto greenInFrame = [&] {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        driver->setRenderTarget(picture, true, true, video::SColor(255, 0, 0, 0));
        smgr->drawAll();
        driver->setRenderTarget(nullptr, false, false);
        driver->endScene();
        return colouredIn(picture, [](video::SColor c) {
            return c.getGreen() > 150 && c.getRed() < 60 && c.getBlue() < 60;
        });
    };
    EXPECT_EQ(greenInFrame(), 0);
    // The probe, drawn after the ground, is not clipped, and the plane is off after the frame.
    ASSERT_FALSE(probe->calls.empty());
    // The last entry belongs to the drawing of the frame itself, after any other pass.
    EXPECT_FALSE(probe->calls.back().clipped);
    EXPECT_FALSE(clip.enabled(kelvane::UnderwaterGroundClip::kPlane));
    EXPECT_FALSE(water.groundClip()->clipping());
    // Without the clip, the same frame shows the bed.
    smgr->setLightManager(nullptr);
    // The control for the zero above: with the light manager removed the bed does appear, so it
    // was in view all along and only the clip had hidden it.
    EXPECT_GT(greenInFrame(), 1000);
    water.endOfRun();
}

} // namespace
