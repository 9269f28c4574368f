#include "game/effects/CFogSkyBoxSceneNode.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace irr;
using kelvane::CFogSkyBoxSceneNode;

namespace {

// A texture of a given width, which the null driver cannot make.
class SizedTexture : public video::ITexture {
public:
    // Square, so one number is enough. The object starts with one reference, which belongs to the
    // test that made it.
    explicit SizedTexture(u32 width) : video::ITexture("sized"), size_(width, width) {}
    // There are no pixels behind this texture. What the tests need from it is its size and its
    // identity as a pointer.
    void* lock(video::E_TEXTURE_LOCK_MODE, u32) override { return nullptr; }
    void unlock() override {}
    const core::dimension2d<u32>& getOriginalSize() const override { return size_; }
    const core::dimension2d<u32>& getSize() const override { return size_; }
    video::E_DRIVER_TYPE getDriverType() const override { return video::EDT_NULL; }
    video::ECOLOR_FORMAT getColorFormat() const override { return video::ECF_A8R8G8B8; }
    u32 getPitch() const override { return size_.Width * 4; }
    void regenerateMipMapLevels(void*) override {}

private:
    core::dimension2d<u32> size_;
};

class FogSkyBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = createDevice(video::EDT_NULL, core::dimension2du(640, 480));
        ASSERT_NE(device_, nullptr);
        smgr_ = device_->getSceneManager();
    }
    void TearDown() override { device_->drop(); }

    // Only the front and top pictures can be chosen; the other four faces stay without one. The id
    // 7 is looked for again by a test below.
    CFogSkyBoxSceneNode* addSky(video::ITexture* front = nullptr, video::ITexture* top = nullptr)
    {
        auto* sky = new CFogSkyBoxSceneNode(top, nullptr, nullptr, nullptr, front, nullptr,
                                            smgr_->getRootSceneNode(), smgr_, 7);
        // The root node holds its own reference, so the returned pointer is borrowed: it stays
        // good until the sky is removed or the device goes.
        sky->drop();
        return sky;
    }

    IrrlichtDevice* device_ = nullptr;
    scene::ISceneManager* smgr_ = nullptr;
};

} // namespace

TEST_F(FogSkyBoxTest, TexelOffsetComesFromTheFirstTextureOrDefaults)
{
    CFogSkyBoxSceneNode* bare = addSky();
    // Without a texture the inset from the edge is 0.002, so the coordinates run from 0.002 to
    // 0.998 instead of 0 to 1.
    EXPECT_FLOAT_EQ(bare->faceVertices(CFogSkyBoxSceneNode::Front)[0].TCoords.X, 1.f - 0.002f);
    EXPECT_FLOAT_EQ(bare->faceVertices(CFogSkyBoxSceneNode::Front)[1].TCoords.X, 0.002f);

    // Two different widths show which one counts. The top face is expected to use 1/512 although
    // its own picture is 256 wide, so the front picture sets the inset for the other faces too.
    auto* front = new SizedTexture(512);
    auto* top = new SizedTexture(256);
    CFogSkyBoxSceneNode* textured = addSky(front, top);
    EXPECT_FLOAT_EQ(textured->faceVertices(CFogSkyBoxSceneNode::Top)[1].TCoords.X, 1.f / 512);
    EXPECT_EQ(textured->getMaterial(CFogSkyBoxSceneNode::Front).getTexture(0), front);
    EXPECT_EQ(textured->getMaterial(CFogSkyBoxSceneNode::Top).getTexture(0), top);
    // The sky is removed first, so its materials do not outlast the textures they point to.
    textured->remove();
    front->drop();
    top->drop();
}

TEST_F(FogSkyBoxTest, FacesMaterialsAndType)
{
    CFogSkyBoxSceneNode* sky = addSky();
    EXPECT_EQ(sky->getType(), static_cast<scene::ESCENE_NODE_TYPE>(2037085030));
    EXPECT_EQ(sky->getMaterialCount(), 6u);
    EXPECT_EQ(sky->getAutomaticCulling(), scene::EAC_OFF);
    EXPECT_EQ(sky->getID(), 7);
    for (u32 i = 0; i < 6; ++i) {
        const video::SMaterial& m = sky->getMaterial(i);
        EXPECT_FALSE(m.Lighting);
        EXPECT_EQ(m.ZBuffer, video::ECFN_NEVER);
        EXPECT_FALSE(m.ZWriteEnable);
        EXPECT_EQ(m.TextureLayer[0].TextureWrapU, video::ETC_CLAMP);
    }
    // Each face is a square of half-size 10 around the camera, facing in.
    for (int f = 0; f < 6; ++f) {
        // The mean of the four corners is the middle of the face, 10 units from the centre of the
        // box. A unit normal that gives -10 against it points straight back at the camera.
        const video::S3DVertex* v = sky->faceVertices(f);
        core::vector3df centre = (v[0].Pos + v[1].Pos + v[2].Pos + v[3].Pos) / 4.f;
        EXPECT_FLOAT_EQ(centre.getLength(), 10.f) << f;
        EXPECT_FLOAT_EQ(v[0].Normal.dotProduct(centre), -10.f) << f;
    }
    // Pins down the corner order as well: the first corner of the bottom face is this one, which
    // the checks on the face's middle could not tell.
    const core::vector3df bottom0 = sky->faceVertices(CFogSkyBoxSceneNode::Bottom)[0].Pos;
    EXPECT_EQ(bottom0, core::vector3df(10, -10, 10));
}

TEST_F(FogSkyBoxTest, OrthographicViewPicksTheFaceOfTheLargestComponent)
{
    struct Case {
        core::vector3df look;
        int face;
    };
    // The last two rows are ties. Between X and Y the X face is chosen, and between Y and Z the Y
    // face, so the order in which the components are compared matters.
    const Case cases[] = {
        {{0, -1, 0}, CFogSkyBoxSceneNode::Bottom}, {{0, 1, 0}, CFogSkyBoxSceneNode::Top},
        {{1, 0, 0}, CFogSkyBoxSceneNode::Front},   {{-1, 0, 0}, CFogSkyBoxSceneNode::Back},
        {{0, 0, 1}, CFogSkyBoxSceneNode::Left},    {{0, 0, -1}, CFogSkyBoxSceneNode::Right},
        {{1, 1, 0}, CFogSkyBoxSceneNode::Front},   {{0, -1, 1}, CFogSkyBoxSceneNode::Bottom},
    };
    for (const Case& c : cases) EXPECT_EQ(CFogSkyBoxSceneNode::faceForOrthographicView(c.look), c.face);
}

TEST_F(FogSkyBoxTest, VertexColourTintsTheWholeSkyAndKeepsTheTextures)
{
    auto* front = new SizedTexture(64);
    CFogSkyBoxSceneNode* sky = addSky(front);
    sky->setVertexColor(video::SColor(255, 0, 0, 0));
    // All 24 corners take the colour. The texture is checked afterwards because rewriting the
    // vertices must not disturb the materials.
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(sky->faceVertices(f)[k].Color, video::SColor(255, 0, 0, 0));
    EXPECT_EQ(sky->getMaterial(0).getTexture(0), front);
    sky->remove();
    front->drop();
}

namespace {

// Notes the order in which the scene manager draws its nodes.
class OrderNode : public scene::ISceneNode {
public:
    // Hanging from the root node keeps the object alive after the test drops it. Culling is off
    // because the box is a single point, and a node that was culled would leave a gap in the list.
    OrderNode(scene::ISceneManager* smgr, std::vector<std::string>& order, const char* name,
              scene::E_SCENE_NODE_RENDER_PASS pass)
        : ISceneNode(smgr->getRootSceneNode(), smgr), order_(order), pass_(pass)
    {
        setName(name);
        setAutomaticCulling(scene::EAC_OFF);
    }
    void OnRegisterSceneNode() override
    {
        // The pass given to the constructor decides when the node is drawn. The base call hands
        // the registration on to its children.
        SceneManager->registerNodeForRendering(this, pass_);
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override { order_.push_back(getName()); }
    const core::aabbox3d<f32>& getBoundingBox() const override { return box_; }

private:
    // A reference to the test's own list, so the list has to exist for as long as the scene is
    // drawn.
    std::vector<std::string>& order_;
    scene::E_SCENE_NODE_RENDER_PASS pass_;
    core::aabbox3d<f32> box_{0, 0, 0, 0, 0, 0};
};

class OrderedSky : public CFogSkyBoxSceneNode {
public:
    OrderedSky(scene::ISceneManager* smgr, std::vector<std::string>& order)
        : CFogSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, smgr->getRootSceneNode(), smgr,
                              -1),
          order_(order)
    {
    }
    // Notes its turn, then lets the real sky draw. Comparing the projection before and after shows
    // that the sky puts back any matrix it changed, which the transparent nodes drawn later rely
    // on.
    void render() override
    {
        order_.push_back("sky");
        const core::matrix4 before = SceneManager->getVideoDriver()->getTransform(video::ETS_PROJECTION);
        CFogSkyBoxSceneNode::render();
        projectionKept = before == SceneManager->getVideoDriver()->getTransform(video::ETS_PROJECTION);
    }
    bool projectionKept = false;

private:
    std::vector<std::string>& order_;
};

} // namespace

TEST_F(FogSkyBoxTest, DrawnAroundThePerspectiveCameraAfterTheOpaqueSceneAndBeforeTheTransparent)
{
    std::vector<std::string> order;
    auto* sky = new OrderedSky(smgr_, order);
    sky->drop();
    // The sky was added before these three, yet "solid" must be noted ahead of it. The order
    // therefore comes from the render passes and not from the order of creation.
    for (auto* n : {new OrderNode(smgr_, order, "solid", scene::ESNRP_SOLID),
                    new OrderNode(smgr_, order, "transparent", scene::ESNRP_TRANSPARENT),
                    new OrderNode(smgr_, order, "effect", scene::ESNRP_TRANSPARENT_EFFECT)})
        n->drop();
    smgr_->addCameraSceneNode(nullptr, core::vector3df(100, 5, 0), core::vector3df(0, 0, 0));
    video::IVideoDriver* driver = device_->getVideoDriver();
    driver->beginScene(true, true);
    smgr_->drawAll();
    driver->endScene();
    // The other nodes only write their names, so all the triangles counted belong to the sky.
    EXPECT_EQ(driver->getPrimitiveCountDrawn(), 12u) << "six faces of two triangles";
    EXPECT_EQ(order, (std::vector<std::string>{"solid", "sky", "transparent", "effect"}));
    EXPECT_TRUE(sky->projectionKept);
}

TEST_F(FogSkyBoxTest, AnOrthographicCameraStillGetsTheSkyFirst)
{
    std::vector<std::string> order;
    auto* sky = new OrderedSky(smgr_, order);
    sky->drop();
    (new OrderNode(smgr_, order, "solid", scene::ESNRP_SOLID))->drop();
    scene::ICameraSceneNode* camera = smgr_->addCameraSceneNode(nullptr, core::vector3df(0, 50, 0));
    core::matrix4 ortho;
    ortho.buildProjectionMatrixOrthoLH(100, 100, 1, 100);
    // The second argument tells the camera that the matrix is orthographic. The sky then has to
    // come before the solid node, the reverse of the perspective case.
    camera->setProjectionMatrix(ortho, true);
    smgr_->drawAll();
    EXPECT_EQ(order, (std::vector<std::string>{"sky", "solid"}));
}

TEST_F(FogSkyBoxTest, FarPlaneProjectionPutsEveryPointAtTheFarDepth)
{
    core::matrix4 projection;
    projection.buildProjectionMatrixPerspectiveFovLH(1.2f, 4.f / 3.f, 1.f, 5000.f);
    const core::matrix4 far = CFogSkyBoxSceneNode::farPlaneProjection(projection);
    for (const core::vector3df& p : {core::vector3df(3, -2, 10), core::vector3df(-10, 10, 10), core::vector3df(0, 0, 0.5f)}) {
        // The multiplication overwrites its argument, so each matrix gets its own copy of the
        // point.
        f32 clip[4] = {p.X, p.Y, p.Z, 1.f}, plain[4] = {p.X, p.Y, p.Z, 1.f};
        far.multiplyWith1x4Matrix(clip);
        projection.multiplyWith1x4Matrix(plain);
        // Compared exactly, since depth must equal w bit for bit and not roughly. The point at Z =
        // 0.5 lies nearer than the near plane at 1 and must still come out at the far depth, with
        // both values 0.5. X, Y and w stay as the plain projection gives them, so only the depth
        // changes.
        EXPECT_EQ(clip[2], clip[3]) << "depth z/w is exactly 1";
        EXPECT_FLOAT_EQ(clip[0], plain[0]);
        EXPECT_FLOAT_EQ(clip[1], plain[1]);
        EXPECT_FLOAT_EQ(clip[3], plain[3]);
    }
}

TEST_F(FogSkyBoxTest, CloneCopiesChildrenAnimatorsAndMaterialsIntoTheGivenManager)
{
    CFogSkyBoxSceneNode* sky = addSky();
    sky->setName("sky");
    // Name, material and colour are changed before copying. A clone that was merely built afresh
    // with the default values would fail the checks below.
    sky->getMaterial(2).Shininess = 33.f;
    sky->setVertexColor(video::SColor(255, 9, 9, 9));
    smgr_->addEmptySceneNode(sky, 1);
    smgr_->addEmptySceneNode(sky, 2);
    scene::ISceneNodeAnimator* spin = smgr_->createRotationAnimator(core::vector3df(0, 1, 0));
    sky->addAnimator(spin);
    // The sky keeps its own reference to the animator. The pointer is needed later only to compare
    // it with the copy's.
    spin->drop();

    scene::ISceneNode* copy = sky->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, sky);
    EXPECT_EQ(copy->getParent(), smgr_->getRootSceneNode());
    EXPECT_STREQ(copy->getName(), "sky");
    EXPECT_EQ(copy->getType(), sky->getType());
    EXPECT_EQ(copy->getChildren().size(), 2u);
    EXPECT_EQ(copy->getAnimators().size(), 1u);
    // The copy needs an animator of its own, not a share in this one. The two counts that follow
    // show that cloning added nothing to the original.
    EXPECT_NE(*copy->getAnimators().begin(), spin);
    EXPECT_EQ(sky->getChildren().size(), 2u);
    EXPECT_EQ(sky->getAnimators().size(), 1u);
    EXPECT_FLOAT_EQ(copy->getMaterial(2).Shininess, 33.f);
    EXPECT_EQ(static_cast<CFogSkyBoxSceneNode*>(copy)->faceVertices(4)[2].Color, video::SColor(255, 9, 9, 9));

    // The new manager starts empty. The copy and each of its children must belong to it, not to
    // the manager of the original.
    scene::ISceneManager* other = smgr_->createNewSceneManager(false);
    scene::ISceneNode* moved = sky->clone(other->getRootSceneNode(), other);
    EXPECT_EQ(moved->getSceneManager(), other);
    for (scene::ISceneNode* child : moved->getChildren()) EXPECT_EQ(child->getSceneManager(), other);
    // This takes the second scene and the copy in it along, so the copy must not be used
    // afterwards.
    other->drop();
}

// With no parent to hold the copy, its single reference belongs to the caller, who has to drop it.
// In the test above the parent keeps the copies, so nothing is dropped there.
TEST_F(FogSkyBoxTest, CloneWithoutAParentHandsTheReferenceToTheCaller)
{
    auto* loose = new CFogSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, smgr_, 3);
    scene::ISceneNode* copy = loose->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(copy->getID(), 3);
    copy->drop();
    loose->drop();
}
