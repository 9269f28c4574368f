/*
 * Builds a boat's wake and flame particles as nodes under its mesh and switches them by swapping
 * emitters. Constant tables describe the nodes and the emitters, joined by ID: attachBoatEffects
 * creates the nodes and gives them their affectors, and later calls look the nodes up again,
 * skipping those that are missing. Nodes, emitters and affectors are reference counted, so the
 * creating code drops its own reference after handing an object over. BoatParticleEffects holds
 * the mesh and feeds the nodes a millisecond clock.
 */
#include "game/effects/BoatParticles.h"

#include "game/effects/CWakeParticleSystemSceneNode.h"
#include "game/effects/GravityAffector.h"
#include "game/engine/SceneHelpers.h"

#include <cmath>

namespace kelvane {

using namespace irr;
using core::vector3df;
using video::SColor;

namespace {

// Particles have no depth test, so they blend over everything behind them;
// the colours add light, and a particle fades out by fading to black.
constexpr video::E_MATERIAL_TYPE kParticleMaterial = video::EMT_TRANSPARENT_ADD_COLOR;

struct EffectNode {
    s32 id;
    vector3df position;
    vector3df rotation;
    float size;
    bool billboard;
};

// The row count is passed by hand to createNodes (6 here, 3 for the flames), so a new row needs
// that number raised too.
const EffectNode kWakeNodes[] = {
    {boatfx::kLeftTrail, {5, -0.5f, 0.5f}, {0, 0, 0}, 3, true},
    {boatfx::kRightTrail, {-5, -0.5f, 0.5f}, {0, 0, 0}, 3, true},
    {boatfx::kLeftWash, {0, 1, 12}, {-90, 0, 0}, 10, false},
    {boatfx::kRightWash, {0, 1, 12}, {-90, 0, 0}, 10, false},
    {boatfx::kLeftSpray, {5, 1, -2}, {0, 0, 0}, 5, true},
    {boatfx::kRightSpray, {-5, 1, -2}, {0, 0, 0}, 5, true},
};
const EffectNode kFlameNodes[] = {
    {boatfx::kFlameBurst, {0, 0, 7}, {0, 0, 0}, 3, true},
    {boatfx::kLeftFlame, {2.5f, 1, 10}, {0, 0, 0}, 3, true},
    {boatfx::kRightFlame, {-2.5f, 1, 10}, {0, 0, 0}, 3, true},
};

struct EmitterSpec {
    s32 id;
    vector3df halfExtent;
    vector3df direction;  // units per millisecond
    // Serves as both the minimum and the maximum rate, as lifeMs does for the lifetime, so the
    // number alive settles at rate times life: 175 per second for 1000 ms is 175 in a trail, 35
    // for 3000 ms is 105 in a wash.
    u32 perSecond;
    u32 lifeMs;
    s32 maxAngle;
    // A particle starts at a random mix of the two colours. At a scale of 0.5 a trail, with only
    // `from` scaled, ranges from 30 to 60 per colour channel.
    SColor from;
    SColor to;
    bool scaleFrom;  // these colours take the look's colour scale
    bool scaleTo;
};

const EmitterSpec kWakeEmitters[] = {
    {boatfx::kLeftTrail, {1, 0.5f, 6.5f}, {0.02f, 0.04f, 0}, 175, 1000, 10, {0, 60, 60, 60}, {0, 60, 60, 60}, true, false},
    {boatfx::kRightTrail, {1, 0.5f, 6.5f}, {-0.02f, 0.04f, 0.01f}, 175, 1000, 10, {0, 60, 60, 60}, {0, 60, 60, 60}, true, false},
    {boatfx::kLeftWash, {3, 0.001f, 0.5f}, {0.005f, 0, 0}, 35, 3000, 20, {0, 75, 75, 75}, {0, 75, 75, 75}, true, true},
    {boatfx::kRightWash, {3, 0.001f, 0.5f}, {-0.005f, 0, 0}, 35, 3000, 20, {0, 75, 75, 75}, {0, 75, 75, 75}, true, true},
    {boatfx::kLeftSpray, {0.3f, 0.5f, 0.5f}, {0.005f, 0, 0.005f}, 35, 3000, 20, {0, 75, 75, 75}, {0, 75, 75, 75}, true, true},
    {boatfx::kRightSpray, {0.3f, 0.5f, 0.5f}, {-0.005f, 0, -0.005f}, 35, 3000, 20, {0, 75, 75, 75}, {0, 75, 75, 75}, true, true},
};
const EmitterSpec kBurstEmitter = {boatfx::kFlameBurst, {2.5f, 2.5f, 0.1f}, {0, 0, 0}, 350, 600, 5,
                                   {0, 50, 125, 50}, {0, 0, 0, 255}, false, false};
const EmitterSpec kIdleFlameEmitters[] = {
    {boatfx::kLeftFlame, {0.5f, 0.5f, 0.1f}, {0, 0, 0}, 35, 250, 0, {0, 50, 50, 50}, {0, 50, 50, 50}, false, false},
    {boatfx::kRightFlame, {0.5f, 0.5f, 0.1f}, {0, 0, 0}, 35, 250, 0, {0, 50, 50, 50}, {0, 50, 50, 50}, false, false},
};

// Fractions are cut (75 at 0.5 gives 37) and nothing clamps, so the factor must not be negative or
// take a channel past 255.
SColor scaled(SColor c, float f)
{
    auto ch = [f](u32 v) { return static_cast<u32>(static_cast<float>(v) * f); };
    return SColor(ch(c.getAlpha()), ch(c.getRed()), ch(c.getGreen()), ch(c.getBlue()));
}

// An ID alone does not prove the node's class, so the type is checked before the cast; a missing
// node and one of another type both give null.
CWakeParticleSystemSceneNode* wakeNode(scene::ISceneNode* mesh, s32 id)
{
    scene::ISceneNode* node = findNodeById(id, mesh);
    return node && node->getType() == kWakeParticleType ? static_cast<CWakeParticleSystemSceneNode*>(node) : nullptr;
}

// The engine makes its emitters and affectors only through a particle node:
// a bare one, removed again at once, serves as the maker.
class EngineParticleMaker {
public:
    explicit EngineParticleMaker(scene::ISceneManager* smgr)
        : node_(smgr->addParticleSystemSceneNode(false, smgr->getRootSceneNode()))
    {
    }
    ~EngineParticleMaker()
    {
        // The root node owns the maker, so removing it destroys it. What it made lives on under
        // its own reference count.
        if (node_) node_->remove();
    }
    scene::IParticleSystemSceneNode* operator->() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }

private:
    scene::IParticleSystemSceneNode* node_;
};

// Replaces any emitter the node already has. The node is looked up first, so a missing one costs
// no temporary maker.
void giveEmitter(scene::ISceneNode* mesh, const EmitterSpec& e, float f)
{
    CWakeParticleSystemSceneNode* node = wakeNode(mesh, e.id);
    if (!node) return;
    EngineParticleMaker maker(mesh->getSceneManager());
    if (!maker) return;
    const SColor from = e.scaleFrom ? scaled(e.from, f) : e.from;
    const SColor to = e.scaleTo ? scaled(e.to, f) : e.to;
    scene::IParticleEmitter* emitter =
        maker->createBoxEmitter(core::aabbox3df(-e.halfExtent, e.halfExtent), e.direction, e.perSecond, e.perSecond,
                                from, to, e.lifeMs, e.lifeMs, e.maxAngle);
    node->setEmitter(emitter);
    emitter->drop();
}

void createNodes(scene::ISceneNode* mesh, const EffectNode* table, int count, video::ITexture* texture,
                 WakeLayer* layer)
{
    for (int i = 0; i < count; ++i)
        createWakeNode(mesh, table[i].id, table[i].position, table[i].rotation, table[i].size, table[i].billboard,
                       texture)
            ->setLayer(layer);
}

} // namespace

CWakeParticleSystemSceneNode* createWakeNode(scene::ISceneNode* parent, s32 id, const vector3df& position,
                                             const vector3df& rotation, float particleSize, bool billboard,
                                             video::ITexture* texture)
{
    auto* node = new CWakeParticleSystemSceneNode(parent, parent->getSceneManager(), id, position, rotation, billboard);
    node->setAutomaticCulling(scene::EAC_OFF);
    video::SMaterial& m = node->getMaterial(0);
    m.FogEnable = false;
    m.Lighting = false;
    m.ZBuffer = video::ECFN_NEVER;
    m.setTexture(0, texture);
    m.MaterialType = kParticleMaterial;
    // Particles keep their place in the world once emitted, so a trail stays behind instead of
    // moving with the boat.
    node->setParticlesAreGlobal(true);
    node->setParticleSize(particleSize, particleSize);
    // The parent took its own reference in the constructor; after this drop the returned pointer
    // is borrowed and lasts as long as the parent keeps the node.
    node->drop();
    return node;
}

// Call once per mesh: nodes already there are not looked for, so a second call would add another
// set under the same IDs. Without the smoke texture the flames are still built.
void attachBoatEffects(scene::ISceneNode* mesh, const BoatParticleLook& look)
{
    if (!mesh || !look.wakes) return;
    scene::ISceneManager* smgr = mesh->getSceneManager();
    video::IVideoDriver* driver = smgr->getVideoDriver();

    if (video::ITexture* smoke = driver->getTexture("particles/smoke.png")) {
        createNodes(mesh, kWakeNodes, 6, smoke, look.layer);
        EngineParticleMaker maker(smgr);
        if (maker) {
            const SColor clear(0, 0, 0, 0);
            // The fade begins once the life left is below the fade time. A spray, living 3000 ms,
            // fades from birth; a trail, living 1000 ms, is born at a third of its colour (1000 /
            // 3000).
            scene::IParticleAffector* longFade = maker->createFadeOutParticleAffector(clear, 3000);
            // A wash lives 3000 ms, so it keeps its full colour for 2000 ms and fades over the
            // last 1000.
            scene::IParticleAffector* shortFade = maker->createFadeOutParticleAffector(clear, 1000);
            for (s32 id : {boatfx::kLeftTrail, boatfx::kRightTrail, boatfx::kLeftSpray, boatfx::kRightSpray}) {
                CWakeParticleSystemSceneNode* node = wakeNode(mesh, id);
                if (!node) continue;
                GravityAffector* gravity = new GravityAffector(vector3df(0, -0.25f, 0));
                node->addAffector(gravity);
                gravity->drop();
                node->addAffector(longFade);
            }
            for (s32 id : {boatfx::kLeftWash, boatfx::kRightWash})
                if (CWakeParticleSystemSceneNode* node = wakeNode(mesh, id)) node->addAffector(shortFade);
            longFade->drop();
            shortFade->drop();
        }
        // Must follow createNodes, since emitters are handed out by looking the nodes up.
        setBoatWakes(mesh, true, look);
    }

    video::ITexture* fire = driver->getTexture("particles/fireball.png");
    if (!fire) return;
    // The flames stay in the scene: small and sharp, they would blur.
    createNodes(mesh, kFlameNodes, 3, fire, nullptr);
    EngineParticleMaker maker(smgr);
    if (!maker) return;
    const SColor clear(0, 0, 0, 0);
    // A burst particle fades in the last 100 of its 600 ms, an idle puff over its whole 250.
    scene::IParticleAffector* burstFade = maker->createFadeOutParticleAffector(clear, 100);
    scene::IParticleAffector* idleFade = maker->createFadeOutParticleAffector(clear, 250);
    if (CWakeParticleSystemSceneNode* node = wakeNode(mesh, boatfx::kFlameBurst)) node->addAffector(burstFade);
    for (s32 id : {boatfx::kLeftFlame, boatfx::kRightFlame})
        if (CWakeParticleSystemSceneNode* node = wakeNode(mesh, id)) node->addAffector(idleFade);
    burstFade->drop();
    idleFade->drop();
    // Stopped is the resting state in which the idle puffs burn, so this lights them for the first
    // time.
    stopBoatFlames(mesh);
}

void setBoatWakes(scene::ISceneNode* mesh, bool on, const BoatParticleLook& look)
{
    if (!mesh) return;
    for (const EmitterSpec& e : kWakeEmitters) {
        if (on) {
            giveEmitter(mesh, e, look.colourScale);
        } else if (CWakeParticleSystemSceneNode* node = wakeNode(mesh, e.id)) {
            // Only the emitter goes; the node keeps its affectors, so switching on again needs
            // nothing but a new emitter.
            node->setEmitter(nullptr);
        }
    }
}

void startBoatFlames(scene::ISceneNode* mesh)
{
    if (!mesh) return;
    CWakeParticleSystemSceneNode* burst = wakeNode(mesh, boatfx::kFlameBurst);
    if (!burst) return;
    giveEmitter(mesh, kBurstEmitter, 1.f);
    // The node was created with size 3; stopBoatFlames does not set that back. The idle puffs keep
    // burning during a burst.
    burst->setParticleSize(5, 5);
}

void stopBoatFlames(scene::ISceneNode* mesh)
{
    if (!mesh) return;
    if (CWakeParticleSystemSceneNode* burst = wakeNode(mesh, boatfx::kFlameBurst)) burst->setEmitter(nullptr);
    for (const EmitterSpec& e : kIdleFlameEmitters) giveEmitter(mesh, e, 1.f);
}

BoatParticleEffects::BoatParticleEffects(scene::ISceneNode* mesh, const BoatParticleLook& look)
    : mesh_(mesh), look_(look)
{
    // Keeps the mesh alive for the later calls until the destructor drops it. It must not be null
    // here; the factory below tests for that.
    mesh_->grab();
    attachBoatEffects(mesh_, look_);
}

BoatParticleEffects::~BoatParticleEffects() { mesh_->drop(); }

void BoatParticleEffects::update(float seconds)
{
    // Each frame is rounded to whole milliseconds and the remainder is not carried over: 0.0167 s
    // adds 17.
    clockMs_ += static_cast<u32>(std::lround(seconds * 1000.f));
    for (scene::ISceneNode* child : mesh_->getChildren())
        if (child->getType() == kWakeParticleType) static_cast<CWakeParticleSystemSceneNode*>(child)->update(clockMs_);
}

BoatEffectsFactory boatParticleEffects(const BoatParticleLook& look)
{
    // The look is copied into the factory, but its layer pointer is shared and must outlive the
    // boats.
    return [look](scene::IMeshSceneNode* mesh) -> std::unique_ptr<BoatEffects> {
        if (!mesh || !look.wakes) return nullptr;
        return std::make_unique<BoatParticleEffects>(mesh, look);
    };
}

} // namespace kelvane
