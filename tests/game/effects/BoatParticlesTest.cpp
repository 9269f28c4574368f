/*
 * Attaches the boat's particle effects to a cube mesh on a null device and compares the resulting
 * nodes, their affectors and their emitters with tables. The nodes are found again among the
 * mesh's children by a number made from a four-letter code. Pictures have to be in the driver's
 * texture cache before the effects are attached, since a node whose picture cannot be found is not
 * made at all. Later tests switch flames and wakes on and off and step the particles with update,
 * which alone moves their clock.
 */
#include "game/effects/BoatParticles.h"

#include "game/effects/CWakeParticleSystemSceneNode.h"
#include "game/effects/GravityAffector.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace irr;
using kelvane::BoatParticleLook;
using kelvane::CWakeParticleSystemSceneNode;

namespace {

// Four characters, the first in the lowest byte.
s32 id(const char* code)
{
    // Running from the last character to the first leaves the first in the lowest byte: "LEFP"
    // gives 0x5046454C, which is 1346782540. The cast keeps a character with its high bit set from
    // spilling into the bytes above.
    u32 v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(code[i]);
    return static_cast<s32>(v);
}

// A null device in an empty folder (no particle pictures on disk); the
// pictures a test wants are put into the driver's texture cache by name.
class BoatParticlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's name over the six X, so the pattern has to be a writable
        // array and not a literal.
        char pattern[] = "/tmp/kelvane-fx-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        char cwd[4096];
        oldDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        // The picture names are relative, so in this empty folder they cannot match a file and
        // only the texture cache can supply them. The working folder belongs to the whole process,
        // which is why the old one is kept for TearDown.
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        device_ = createDevice(video::EDT_NULL, core::dimension2du(640, 480));
        ASSERT_NE(device_, nullptr);
        device_->getLogger()->setLogLevel(ELL_NONE);
        smgr_ = device_->getSceneManager();
        boat_ = smgr_->addEmptySceneNode();
        mesh_ = smgr_->addMeshSceneNode(smgr_->getGeometryCreator()->createCubeMesh(), boat_);
        // The scene node took its own reference to the cube, so the one from its creation is given
        // back here.
        mesh_->getMesh()->drop();
    }
    void TearDown() override
    {
        // The device takes the scene and its nodes with it, so none of the fixture's node pointers
        // may be used after this. The folder is removed only once the process has moved out of it.
        device_->drop();
        if (chdir(oldDir_.c_str()) == 0) std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    void givePicture(const char* name)
    {
        video::IVideoDriver* driver = smgr_->getVideoDriver();
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
        // The name given here is the key under which the effects later find the texture. The
        // pixels are never set, as no test looks at them. The image's own reference is dropped
        // once the texture exists.
        driver->addTexture(name, image);
        image->drop();
    }
    void giveBothPictures()
    {
        givePicture("particles/smoke.png");
        givePicture("particles/fireball.png");
    }
    CWakeParticleSystemSceneNode* node(s32 nodeId)
    {
        // The type is compared along with the number because the cast below is unchecked. A null
        // result means that the node was not made, which some tests expect.
        for (scene::ISceneNode* child : mesh_->getChildren())
            if (child->getID() == nodeId && child->getType() == kelvane::kWakeParticleType)
                return static_cast<CWakeParticleSystemSceneNode*>(child);
        return nullptr;
    }
    // Counts all direct children of the mesh. That equals the number of effect nodes because no
    // test hangs anything else on it.
    u32 effectNodes() const { return mesh_->getChildren().size(); }

    IrrlichtDevice* device_ = nullptr;
    scene::ISceneManager* smgr_ = nullptr;
    scene::ISceneNode* boat_ = nullptr;
    scene::IMeshSceneNode* mesh_ = nullptr;
    std::string dir_, oldDir_;
};

// How one node must look once attached. The size stands for both width and height, and fadeMs
// belongs to the fade-out affector that each node carries.
struct NodeRow {
    const char* code;
    core::vector3df position;
    core::vector3df rotation;
    float size;
    bool billboard;
    bool gravity;
    u32 fadeMs;
    const char* texture;
};

// Left and right partners mirror each other in X, except LBSH and RBSH, which share one place and
// differ only in the direction of their emitters. Six rows use the smoke picture and three the
// fireball, which gives the counts in the test of missing pictures.
const NodeRow kNodes[] = {
    {"LEFP", {5, -0.5f, 0.5f}, {0, 0, 0}, 3, true, true, 3000, "particles/smoke.png"},
    {"RIGP", {-5, -0.5f, 0.5f}, {0, 0, 0}, 3, true, true, 3000, "particles/smoke.png"},
    {"LBSH", {0, 1, 12}, {-90, 0, 0}, 10, false, false, 1000, "particles/smoke.png"},
    {"RBSH", {0, 1, 12}, {-90, 0, 0}, 10, false, false, 1000, "particles/smoke.png"},
    {"LEFS", {5, 1, -2}, {0, 0, 0}, 5, true, true, 3000, "particles/smoke.png"},
    {"RIGS", {-5, 1, -2}, {0, 0, 0}, 5, true, true, 3000, "particles/smoke.png"},
    {"FISH", {0, 0, 7}, {0, 0, 0}, 3, true, false, 100, "particles/fireball.png"},
    {"FILS", {2.5f, 1, 10}, {0, 0, 0}, 3, true, false, 250, "particles/fireball.png"},
    {"FIRS", {-2.5f, 1, 10}, {0, 0, 0}, 3, true, false, 250, "particles/fireball.png"},
};

TEST_F(BoatParticlesTest, BuildsTheNineEffectNodesOnTheMesh)
{
    // The helper is checked against plain numbers first. If it packed the letters differently,
    // every lookup below would fail for a reason that has nothing to do with the effects.
    ASSERT_EQ(id("LEFP"), 1346782540);
    ASSERT_EQ(id("FIRS"), 1397901638);
    giveBothPictures();
    kelvane::attachBoatEffects(mesh_, BoatParticleLook{});
    EXPECT_EQ(effectNodes(), 9u);
    for (const NodeRow& row : kNodes) {
        SCOPED_TRACE(row.code);
        CWakeParticleSystemSceneNode* n = node(id(row.code));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getPosition(), row.position);
        EXPECT_EQ(n->getRotation(), row.rotation);
        EXPECT_EQ(n->getScale(), core::vector3df(1, 1, 1));
        EXPECT_EQ(n->particleSize(), core::dimension2df(row.size, row.size));
        EXPECT_EQ(n->billboard(), row.billboard);
        EXPECT_EQ(n->getAutomaticCulling(), scene::EAC_OFF);
        const video::SMaterial& m = n->getMaterial(0);
        EXPECT_FALSE(m.FogEnable);
        EXPECT_FALSE(m.Lighting);
        EXPECT_EQ(m.ZBuffer, video::ECFN_NEVER);
        ASSERT_NE(m.getTexture(0), nullptr);
        EXPECT_EQ(std::string(m.getTexture(0)->getName().getPath().c_str()), row.texture);

        const auto& affectors = n->affectors();
        // Gravity comes first where there is any and the fade-out comes last, so back() finds the
        // fade in lists of either length.
        ASSERT_EQ(affectors.size(), row.gravity ? 2u : 1u);
        if (row.gravity) {
            // The gravity affector is a class of the game, so its kind is tested with a dynamic
            // cast. The engine's fade-out is recognised by its type value before the static cast.
            auto* gravity = dynamic_cast<kelvane::GravityAffector*>(affectors[0]);
            ASSERT_NE(gravity, nullptr);
            EXPECT_EQ(gravity->typeCode(), id("grav"));
            EXPECT_EQ(gravity->gravity(), core::vector3df(0, -0.25f, 0));
        }
        ASSERT_EQ(affectors.back()->getType(), scene::EPAT_FADE_OUT);
        auto* fade = static_cast<scene::IParticleFadeOutAffector*>(affectors.back());
        EXPECT_EQ(fade->getFadeOutTime(), row.fadeMs);
        EXPECT_EQ(fade->getTargetColor(), video::SColor(0, 0, 0, 0));
    }
}

// One figure each for rate and lifetime, because the lowest and highest values must agree. The two
// colours are the ends of the range in which a particle's first colour lies.
struct EmitterRow {
    const char* code;
    core::vector3df halfExtent;
    core::vector3df direction;
    u32 perSecond;
    u32 lifeMs;
    s32 maxAngle;
    video::SColor from;
    video::SColor to;
};

// The wake emitters over shaded water (start colours halved where they scale).
const EmitterRow kWakeEmitters[] = {
    {"LEFP", {1, 0.5f, 6.5f}, {0.02f, 0.04f, 0}, 175, 1000, 10, {0, 30, 30, 30}, {0, 60, 60, 60}},
    {"RIGP", {1, 0.5f, 6.5f}, {-0.02f, 0.04f, 0.01f}, 175, 1000, 10, {0, 30, 30, 30}, {0, 60, 60, 60}},
    {"LBSH", {3, 0.001f, 0.5f}, {0.005f, 0, 0}, 35, 3000, 20, {0, 37, 37, 37}, {0, 37, 37, 37}},
    {"RBSH", {3, 0.001f, 0.5f}, {-0.005f, 0, 0}, 35, 3000, 20, {0, 37, 37, 37}, {0, 37, 37, 37}},
    {"LEFS", {0.3f, 0.5f, 0.5f}, {0.005f, 0, 0.005f}, 35, 3000, 20, {0, 37, 37, 37}, {0, 37, 37, 37}},
    {"RIGS", {0.3f, 0.5f, 0.5f}, {-0.005f, 0, -0.005f}, 35, 3000, 20, {0, 37, 37, 37}, {0, 37, 37, 37}},
};
// The two colours are ends of a blend and not a minimum and maximum per channel: green falls from
// 125 to 0 while blue rises from 50 to 255.
const EmitterRow kBurst = {"FISH", {2.5f, 2.5f, 0.1f}, {0, 0, 0}, 350, 600, 5, {0, 50, 125, 50}, {0, 0, 0, 255}};
// At 35 puffs a second living 250 ms each, about nine are alive at a time on either side.
const EmitterRow kIdleFlames[] = {
    {"FILS", {0.5f, 0.5f, 0.1f}, {0, 0, 0}, 35, 250, 0, {0, 50, 50, 50}, {0, 50, 50, 50}},
    {"FIRS", {0.5f, 0.5f, 0.1f}, {0, 0, 0}, 35, 250, 0, {0, 50, 50, 50}, {0, 50, 50, 50}},
};

// A failed assertion returns from this helper only, so the caller goes on with its next row. The
// trace names the row in each message.
void expectEmitter(CWakeParticleSystemSceneNode* n, const EmitterRow& row)
{
    SCOPED_TRACE(row.code);
    ASSERT_NE(n, nullptr);
    ASSERT_NE(n->emitter(), nullptr);
    ASSERT_EQ(n->emitter()->getType(), scene::EPET_BOX);
    auto* e = static_cast<scene::IParticleBoxEmitter*>(n->emitter());
    // The table holds half the box, which is centred on the node: LEFP reaches from -6.5 to 6.5 in
    // Z, 13 units in all.
    EXPECT_EQ(e->getBox(), core::aabbox3df(-row.halfExtent, row.halfExtent));
    EXPECT_EQ(e->getDirection(), row.direction);
    EXPECT_EQ(e->getMinParticlesPerSecond(), row.perSecond);
    EXPECT_EQ(e->getMaxParticlesPerSecond(), row.perSecond);
    EXPECT_EQ(e->getMinLifeTime(), row.lifeMs);
    EXPECT_EQ(e->getMaxLifeTime(), row.lifeMs);
    EXPECT_EQ(e->getMaxAngleDegrees(), row.maxAngle);
    EXPECT_EQ(e->getMinStartColor(), row.from);
    EXPECT_EQ(e->getMaxStartColor(), row.to);
}

TEST_F(BoatParticlesTest, WakesAndIdleFlamesEmitFromTheStart)
{
    giveBothPictures();
    kelvane::attachBoatEffects(mesh_, BoatParticleLook{});
    for (const EmitterRow& row : kWakeEmitters) expectEmitter(node(id(row.code)), row);
    for (const EmitterRow& row : kIdleFlames) expectEmitter(node(id(row.code)), row);
    // The burst's node exists from the start but stays without an emitter until the flames are
    // lit.
    EXPECT_EQ(node(id("FISH"))->emitter(), nullptr);
}

TEST_F(BoatParticlesTest, OverTheSimpleWaterTheWakesAreTwiceAsBright)
{
    giveBothPictures();
    BoatParticleLook simple;
    simple.colourScale = 1.f;
    kelvane::attachBoatEffects(mesh_, simple);
    // Listed in the order of kWakeEmitters. At full scale the base greys are 60 and 75; the
    // default look gives 30 and 37, the half of 75 being cut down from 37.5. In the first two rows
    // only the lower colour changes with the scale, since their upper one is 60 in both looks.
    const u32 grey[6] = {60, 60, 75, 75, 75, 75};
    for (int i = 0; i < 6; ++i) {
        CWakeParticleSystemSceneNode* n = node(id(kWakeEmitters[i].code));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->emitter()->getMinStartColor(), video::SColor(0, grey[i], grey[i], grey[i])) << kWakeEmitters[i].code;
        EXPECT_EQ(n->emitter()->getMaxStartColor(), video::SColor(0, grey[i], grey[i], grey[i])) << kWakeEmitters[i].code;
    }
}

TEST_F(BoatParticlesTest, FlamesBurstDuringAJumpAndTheIdlePuffsStartAfresh)
{
    giveBothPictures();
    kelvane::BoatParticleEffects effects(mesh_, BoatParticleLook{});
    scene::IParticleEmitter* idleBefore = node(id("FILS"))->emitter();
    // The extra reference keeps the old emitter alive until the comparison below. Were it freed, a
    // new emitter could be given the same address and pass for the old one.
    idleBefore->grab();

    effects.startFlames();
    expectEmitter(node(id("FISH")), kBurst);
    // Lighting the flames enlarges the burst's particles from 3 to 5, and the size stays at 5
    // after the flames stop. Only the emitter is taken away.
    EXPECT_EQ(node(id("FISH"))->particleSize(), core::dimension2df(5, 5));

    effects.stopFlames();
    EXPECT_EQ(node(id("FISH"))->emitter(), nullptr);
    EXPECT_EQ(node(id("FISH"))->particleSize(), core::dimension2df(5, 5));
    // The idle puffs come back with the same figures as at the start but from new emitter objects,
    // as the pointer comparison shows.
    for (const EmitterRow& row : kIdleFlames) expectEmitter(node(id(row.code)), row);
    EXPECT_NE(node(id("FILS"))->emitter(), idleBefore);
    idleBefore->drop();
}

TEST_F(BoatParticlesTest, WakesOffStopsTheEmittersAndLetsTheParticlesLiveOn)
{
    giveBothPictures();
    kelvane::BoatParticleEffects effects(mesh_, BoatParticleLook{});
    // Ten frames of 25 ms are 250 ms of wake, enough to leave particles behind the moving mesh.
    for (int frame = 0; frame < 10; ++frame) {
        mesh_->setPosition(core::vector3df(0, 0, -4.f * frame));
        mesh_->updateAbsolutePosition();
        // The mesh is brought up to date first, since each child works out its place in the world
        // from its parent's.
        for (scene::ISceneNode* child : mesh_->getChildren()) child->updateAbsolutePosition();
        effects.update(0.025f);
    }
    const std::size_t alive = node(id("LEFP"))->particles().size();
    EXPECT_GT(alive, 0u);

    effects.setWakes(false);
    for (const EmitterRow& row : kWakeEmitters) EXPECT_EQ(node(id(row.code))->emitter(), nullptr) << row.code;
    // Switching the wakes off must leave the idle flames alone.
    EXPECT_NE(node(id("FILS"))->emitter(), nullptr);
    effects.update(0.025f);
    // LEFP particles live 1000 ms and only 275 ms have gone by, so an unchanged count means that
    // nothing was born and nothing was cleared away.
    EXPECT_EQ(node(id("LEFP"))->particles().size(), alive);  // none born, none old enough to go

    effects.setWakes(true);
    // Switching the wakes on again restores emitters with the full figures of the table, not
    // merely some emitter.
    for (const EmitterRow& row : kWakeEmitters) expectEmitter(node(id(row.code)), row);
}

TEST_F(BoatParticlesTest, TheNodesRunOnTheBoatsFrameTimeNotTheDeviceClock)
{
    giveBothPictures();
    kelvane::BoatParticleEffects effects(mesh_, BoatParticleLook{});
    // The device clock is set far away from the effects' own. A node that read it would stamp its
    // particles near 500000 instead of within the first 1000 ms.
    device_->getTimer()->setTime(500000);
    for (int frame = 0; frame < 40; ++frame) {
        mesh_->setPosition(core::vector3df(0, 0, -10.f * frame));
        mesh_->updateAbsolutePosition();
        for (scene::ISceneNode* child : mesh_->getChildren()) child->updateAbsolutePosition();
        // Forty frames of 0.025 s add up to the 1000 ms expected of the clock below. Drawing after
        // each one shows that drawAll adds no time of its own.
        effects.update(0.025f);
        smgr_->drawAll();  // registering and drawing move nothing
    }
    EXPECT_EQ(effects.clockMs(), 1000u);
    const auto& trail = node(id("LEFP"))->particles();
    ASSERT_FALSE(trail.empty());
    // Particles past their end must already be gone and none may start in the future. The last
    // frame stands at Z = -10 * 39 = -390 and the emitter's box reaches 6.5 further, so -396.5 is
    // the foremost place a particle can have.
    for (const scene::SParticle& p : trail) {
        EXPECT_LE(p.startTime, 1000u);
        EXPECT_GE(p.endTime, 1000u);
        // Spread along the path the boat ran: never ahead of the last frame.
        EXPECT_GE(p.pos.Z, -390.f - 6.5f - 1e-3f);
    }
    // The batch of the last frame covers the 10 units run in it.
    float newest = 1e9f, oldest = -1e9f;
    // The last frame runs from 975 to 1000 ms, so a later start than 975 picks its batch, about
    // four particles at 175 a second. The boat runs towards negative Z, which makes the smallest
    // value the newest. If no particle qualified, the starting values would make the difference
    // hugely negative and the check would fail.
    for (const scene::SParticle& p : trail)
        if (p.startTime > 975u) {
            newest = std::min(newest, p.pos.Z);
            oldest = std::max(oldest, p.pos.Z);
        }
    EXPECT_GT(oldest - newest, 5.f);
}

// Which pictures exist, whether wakes are wanted and how many nodes must come of it.
struct MissingCase {
    const char* name;
    bool wakes;
    bool smoke;
    bool fireball;
    u32 nodes;
};

TEST_F(BoatParticlesTest, WakesOffOrAMissingPictureLeavesOnlyWhatCanBeDrawn)
{
    // Without smoke the three fireball nodes remain, without the fireball the six smoke nodes.
    // With wakes off there are none at all, the flames included, though both pictures are there.
    const MissingCase cases[] = {
        {"wakes off", false, true, true, 0},
        {"no smoke", true, false, true, 3},
        {"no fireball", true, true, false, 6},
        {"no pictures", true, false, false, 0},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The nodes go before the textures, because Irrlicht materials hold plain pointers to
        // theirs. Clearing the cache also stops a picture from the case before from being found
        // again.
        mesh_->removeAll();
        video::IVideoDriver* driver = smgr_->getVideoDriver();
        driver->removeAllTextures();
        if (c.smoke) givePicture("particles/smoke.png");
        if (c.fireball) givePicture("particles/fireball.png");
        BoatParticleLook look;
        look.wakes = c.wakes;
        std::unique_ptr<kelvane::BoatEffects> effects = kelvane::boatParticleEffects(look)(mesh_);
        EXPECT_EQ(effectNodes(), c.nodes);
        // Only the wakes switch decides whether an effects object exists. With no pictures there
        // still is one, merely without nodes.
        EXPECT_EQ(effects != nullptr, c.wakes);
        if (!effects) continue;
        EXPECT_EQ(node(id("LEFP")) != nullptr, c.smoke);
        EXPECT_EQ(node(id("FISH")) != nullptr, c.fireball && c.nodes > 0);
        // Every command has to cope with nodes that were never made, and none of them may create
        // the missing ones later.
        effects->startFlames();
        effects->setWakes(false);
        effects->setWakes(true);
        effects->update(0.5f);
        effects->stopFlames();
        EXPECT_EQ(effectNodes(), c.nodes);
    }
}

} // namespace
