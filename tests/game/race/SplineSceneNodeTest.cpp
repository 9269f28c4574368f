/*
 * Tests the scene node that loads a path file and answers for points on it, together with the
 * factory that makes it and the fog sky box for scene files. Nodes come from the constructor, the
 * factory, a scene file or a clone, and in each case the parent ends up as the owner. Setting a
 * new file name reads the file at once and logs what was found, so a test writes its path file
 * first.
 */
#include "game/effects/CFogSkyBoxSceneNode.h"
#include "game/race/CSplineSceneNode.h"
#include "game/race/CSplineSceneNodeFactory.h"
#include "RaceFixture.h"

using namespace irr;
using kelvane::CSplineSceneNode;
using kelvane::CSplineSceneNodeFactory;

namespace {

class SplineSceneNodeTest : public kelvane::testing::RaceFixture {
protected:
    // With a null file the node stays without a path, for tests that set it later or need none.
    // The root node keeps the returned node alive.
    CSplineSceneNode* addSpline(const char* file)
    {
        auto* node = new CSplineSceneNode(smgr_->getRootSceneNode(), smgr_, -1, device_);
        node->drop();
        if (file) node->setFileName(file);
        return node;
    }
};

} // namespace

TEST_F(SplineSceneNodeTest, FactoryNamesItsTwoTypes)
{
    CSplineSceneNodeFactory factory(smgr_, device_);
    EXPECT_EQ(factory.getCreatableSceneNodeTypeCount(), 2u);
    // The type numbers are written out, so a change of the constants, by which nodes are looked up
    // and created, shows up here.
    EXPECT_EQ(factory.getCreateableSceneNodeType(0), static_cast<scene::ESCENE_NODE_TYPE>(1768714355));
    EXPECT_EQ(factory.getCreateableSceneNodeType(1), static_cast<scene::ESCENE_NODE_TYPE>(2037085030));
    EXPECT_EQ(factory.getCreateableSceneNodeType(2), scene::ESNT_UNKNOWN);
    EXPECT_STREQ(factory.getCreateableSceneNodeTypeName(0u), "splineSceneNode");
    EXPECT_STREQ(factory.getCreateableSceneNodeTypeName(1u), "fogSkybox");
    EXPECT_EQ(factory.getCreateableSceneNodeTypeName(2u), nullptr);
    // The name lookup takes either an index or a type: 0u and 1u above are indexes, this is a
    // type. Both forms give null for what the factory does not make.
    EXPECT_STREQ(factory.getCreateableSceneNodeTypeName(kelvane::kFogSkyBoxType), "fogSkybox");
    EXPECT_EQ(factory.getCreateableSceneNodeTypeName(scene::ESNT_MESH), nullptr);
}

TEST_F(SplineSceneNodeTest, FactoryCreatesUnderTheRootOrTheParentAndLeavesTheReferenceToIt)
{
    CSplineSceneNodeFactory factory(smgr_, device_);
    scene::ISceneNode* spline = factory.addSceneNode("splineSceneNode");
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->getParent(), smgr_->getRootSceneNode());
    // The one reference left is the parent's, so the caller must not drop the node.
    EXPECT_EQ(spline->getReferenceCount(), 1);
    EXPECT_EQ(spline->getID(), -1);
    scene::ISceneNode* sky = factory.addSceneNode(kelvane::kFogSkyBoxType, spline);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getParent(), spline);
    EXPECT_EQ(sky->getType(), kelvane::kFogSkyBoxType);
    // Names and types that belong to the engine are declined with null, which leaves them to other
    // factories.
    EXPECT_EQ(factory.addSceneNode("meshSceneNode"), nullptr);
    EXPECT_EQ(factory.addSceneNode(scene::ESNT_CUBE), nullptr);
    EXPECT_EQ(factory.addSceneNode(static_cast<const c8*>(nullptr)), nullptr);
}

TEST_F(SplineSceneNodeTest, SceneFileCreatesAndLoadsThePathAndTheSky)
{
    writeFile("path.ase", aseShape({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    writeFile("course.irr",
              "<?xml version=\"1.0\"?>\n<irr_scene>\n" +
                  sceneNode("splineSceneNode", "path",
                            "      <string name=\"Filename\" value=\"path.ase\" />\n"
                            "      <bool name=\"Reverse Spline\" value=\"true\" />\n",
                            "1000, 0, 0") +
                  sceneNode("fogSkybox", "sky", "") + "</irr_scene>\n");
    // The factory has to be registered before the scene is loaded, since the scene manager can
    // only create these two types through it.
    kelvane::registerSplineSceneNodeFactory(smgr_, device_);
    ASSERT_TRUE(smgr_->loadScene("course.irr"));

    scene::ISceneNode* node = smgr_->getSceneNodeFromType(kelvane::kSplineType);
    ASSERT_NE(node, nullptr);
    auto* spline = static_cast<CSplineSceneNode*>(node);
    EXPECT_STREQ(spline->getName(), "path");
    EXPECT_EQ(spline->fileName(), "path.ase");
    EXPECT_TRUE(spline->reverse());
    EXPECT_EQ(spline->pointCount(), 4u);
    // The box is in the node's own coordinates, without the 1000 of its position.
    EXPECT_EQ(spline->getBoundingBox().MinEdge, core::vector3df(0, 0, 0));
    EXPECT_EQ(spline->getBoundingBox().MaxEdge, core::vector3df(100, 0, 100));
    // The point is in world coordinates: the node stands at x = 1000.
    EXPECT_EQ(spline->pointAt(0.25), core::vector3df(1000, 0, 100)) << "reversed: t 0.25 is point 3";
    EXPECT_NE(smgr_->getSceneNodeFromType(kelvane::kFogSkyBoxType), nullptr);
    EXPECT_EQ(readFile("log.txt").find("Spline: path.ase has 1 shapes.\nSpline: Loaded 4 points.\n") != std::string::npos,
              true)
        << readFile("log.txt");
}

TEST_F(SplineSceneNodeTest, MissingOrEmptyPathFileLeavesNoPoints)
{
    writeFile("empty.ase", "");
    writeFile("noshape.ase", "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n}\n");
    // A file that does not exist, one without any content and one with content but no shape all
    // have to end the same way.
    for (const char* file : {"missing.ase", "empty.ase", "noshape.ase"}) {
        CSplineSceneNode* spline = addSpline(file);
        EXPECT_EQ(spline->pointCount(), 0u) << file;
        EXPECT_EQ(spline->pointAt(0.3), core::vector3df(0, 0, 0)) << file;
        // Without points the box is the small default one round the node, not an empty or inverted
        // one.
        EXPECT_EQ(spline->getBoundingBox().MinEdge, core::vector3df(-1, -1, -1)) << file;
    }
    const std::string log = readFile("log.txt");
    EXPECT_NE(log.find("Spline: missing.ase has 0 shapes.\nSpline: Loaded 0 points.\n"), std::string::npos) << log;
}

TEST_F(SplineSceneNodeTest, AttributesRoundTripAndOnlyANewFileNameLoads)
{
    writeFile("a.ase", aseShape({{0, 0}, {10, 0}, {10, 10}}));
    CSplineSceneNode* spline = addSpline("a.ase");
    spline->setReverse(true);
    io::IAttributes* attributes = device_->getFileSystem()->createEmptyAttributes(device_->getVideoDriver());
    spline->serializeAttributes(attributes);
    EXPECT_STREQ(attributes->getAttributeAsString("Filename").c_str(), "a.ase");
    EXPECT_TRUE(attributes->getAttributeAsBool("Reverse Spline"));
    // The base class attributes are written too, so the node's place in the scene is saved with
    // its path.
    EXPECT_TRUE(attributes->existsAttribute("Position"));

    CSplineSceneNode* other = addSpline(nullptr);
    // This node has no file name yet, so the one in the attributes is new to it and loads the
    // three points.
    other->deserializeAttributes(attributes);
    EXPECT_EQ(other->pointCount(), 3u);
    EXPECT_TRUE(other->reverse());

    // The same name again does not read the file again.
    writeFile("a.ase", aseShape({{0, 0}, {10, 0}}));
    other->deserializeAttributes(attributes);
    // The file now holds two points, so a count of 3 proves that it was not read again.
    EXPECT_EQ(other->pointCount(), 3u);
    attributes->drop();
}

TEST_F(SplineSceneNodeTest, NeverDrawnButItsChildrenAre)
{
    CSplineSceneNode* spline = addSpline(nullptr);
    // Nodes are drawn only through an active camera. Without one the zero below would prove
    // nothing.
    smgr_->addCameraSceneNode(nullptr, core::vector3df(0, 0, -50), core::vector3df(0, 0, 0));
    frame(10);
    EXPECT_EQ(device_->getVideoDriver()->getPrimitiveCountDrawn(), 0u);
    auto* sky = new kelvane::CFogSkyBoxSceneNode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, spline, smgr_, -1);
    sky->drop();
    frame(20);
    // The sky box has six sides of two triangles each. They are drawn only if the spline node
    // still passes the registering for drawing on to its children.
    EXPECT_EQ(device_->getVideoDriver()->getPrimitiveCountDrawn(), 12u);
}

TEST_F(SplineSceneNodeTest, CloneRunsTheSamePath)
{
    writeFile("a.ase", aseShape({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    CSplineSceneNode* spline = addSpline("a.ase");
    spline->setPosition(core::vector3df(5, 0, 5));
    // pointAt answers in world coordinates, and setPosition alone does not refresh the absolute
    // transformation it depends on.
    spline->updateAbsolutePosition();
    scene::ISceneNode* copy = spline->clone();
    ASSERT_NE(copy, nullptr);
    // A clone made without naming a parent goes under the parent of the node it was made from.
    EXPECT_EQ(copy->getParent(), spline->getParent());
    EXPECT_EQ(copy->getType(), kelvane::kSplineType);
    auto* path = static_cast<CSplineSceneNode*>(copy);
    EXPECT_EQ(path->pointCount(), 4u);
    // Equal world points mean that the clone has taken over the position (5, 0, 5) as well as the
    // points, without a frame in between.
    EXPECT_EQ(path->pointAt(0.25), spline->pointAt(0.25));
}
