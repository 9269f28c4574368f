/*
 * Steps a set of particles through time and draws them as textured quads. A step in update runs in
 * a fixed order: emit appends the newborns to particles_, the affectors work on the whole array,
 * then expireAndMove drops the dead, moves the rest and refits the box. Registering and rendering
 * only read particles_, so drawing a frame in several passes ages nothing. buffer_ carries the
 * quads, the material and the bounding box together. Emitter, affectors and layer are reference
 * counted and held until replaced, removed or the node's end.
 */
#include "game/effects/CWakeParticleSystemSceneNode.h"

#include "game/effects/WakeLayer.h"

#include <algorithm>

namespace kelvane {

using namespace irr;

CWakeParticleSystemSceneNode::CWakeParticleSystemSceneNode(scene::ISceneNode* parent, scene::ISceneManager* smgr,
                                                           s32 id, const core::vector3df& position,
                                                           const core::vector3df& rotation, bool billboard)
    : scene::ISceneNode(parent, smgr, id, position, rotation), billboard_(billboard)
{
}

CWakeParticleSystemSceneNode::~CWakeParticleSystemSceneNode()
{
    setEmitter(nullptr);
    removeAllAffectors();
    setLayer(nullptr);
}

void CWakeParticleSystemSceneNode::setLayer(WakeLayer* layer)
{
    // Grabbing before dropping matters when the same layer is set again: the other order could
    // free it between the two calls.
    if (layer) layer->grab();
    if (layer_) layer_->drop();
    layer_ = layer;
}

void CWakeParticleSystemSceneNode::setEmitter(scene::IParticleEmitter* emitter)
{
    if (emitter == emitter_) return;
    if (emitter) emitter->grab();
    if (emitter_) emitter_->drop();
    emitter_ = emitter;
}

void CWakeParticleSystemSceneNode::addAffector(scene::IParticleAffector* affector)
{
    if (!affector) return;
    // One reference is held for each entry, so an affector added twice runs twice a step and is
    // dropped twice by removeAllAffectors.
    affector->grab();
    affectors_.push_back(affector);
}

void CWakeParticleSystemSceneNode::removeAllAffectors()
{
    for (scene::IParticleAffector* a : affectors_) a->drop();
    affectors_.clear();
}

void CWakeParticleSystemSceneNode::setParticleSize(float width, float height) { size_.set(width, height); }

void CWakeParticleSystemSceneNode::update(u32 now)
{
    // Zero means no step has been taken yet. The first call only starts the clock, since there is
    // no earlier time to measure from; emission begins with the second, whose pathDelta is still
    // zero because no position was recorded before it.
    if (lastEmitTime_ == 0) {
        lastEmitTime_ = now;
        return;
    }
    const core::vector3df position = AbsoluteTransformation.getTranslation();
    core::vector3df pathDelta;
    if (hasLastPosition_) pathDelta = position - lastPosition_;
    // Position and time are recorded even while the node is hidden, so when it shows again its
    // first batch spreads over the last frame only and not over the whole hidden stretch.
    lastPosition_ = position;
    hasLastPosition_ = true;

    const u32 elapsed = now - lastEmitTime_;
    lastEmitTime_ = now;

    if (emitter_ && IsVisible) emit(now, elapsed, pathDelta);
    // Running after emit lets the affectors see this step's newborns, and running before
    // expireAndMove lets a changed velocity count in this step's movement.
    for (scene::IParticleAffector* a : affectors_) a->affect(now, particles_.data(), static_cast<u32>(particles_.size()));
    expireAndMove(now, elapsed);
}

void CWakeParticleSystemSceneNode::emit(u32 now, u32 elapsed, const core::vector3df& pathDelta)
{
    scene::SParticle* born = nullptr;
    const s32 emitted = emitter_->emitt(now, elapsed, born);
    if (emitted <= 0 || !born) return;
    // The inner min keeps the unsigned subtraction from wrapping. Once the array is full, room is
    // 0 and the surplus newborns are dropped.
    const u32 room = kMaxParticles - std::min<u32>(kMaxParticles, static_cast<u32>(particles_.size()));
    const u32 n = std::min(static_cast<u32>(emitted), room);
    for (u32 k = 0; k < n; ++k) {
        scene::SParticle p = born[k];
        // The k-th of n stands where the node was k/n of the frame ago, born then.
        const float t = static_cast<float>(k) / static_cast<float>(n);
        // Directions are turned by the node's transformation at birth in both modes, so a later
        // turn of the node does not bend particles already flying.
        AbsoluteTransformation.rotateVect(p.startVector);
        AbsoluteTransformation.rotateVect(p.vector);
        if (global_) {
            AbsoluteTransformation.transformVect(p.pos);
            p.pos -= pathDelta * t;
        }
        // With 4 newborns, 40 ms elapsed and 8 units travelled, t is 0, 0.25, 0.5 and 0.75: they
        // are born 0, 10, 20 and 30 ms ago and, if global, set back 0, 2, 4 and 6 units. Both
        // times shift alike, so the lifetime stays the same.
        const u32 offset = static_cast<u32>(static_cast<float>(elapsed) * t);
        p.startTime -= offset;
        p.endTime -= offset;
        particles_.push_back(p);
    }
}

void CWakeParticleSystemSceneNode::expireAndMove(u32 now, u32 elapsed)
{
    core::aabbox3df& box = buffer_.BoundingBox;
    // The box starts as a single point at the node, in the space the particles use, so it stays
    // valid when none are left.
    box.reset(global_ ? AbsoluteTransformation.getTranslation() : core::vector3df(0, 0, 0));
    const float step = static_cast<float>(elapsed);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        scene::SParticle& p = particles_[i];
        // A particle whose endTime equals now survives this step. Survivors close up in place and
        // keep their order: if only number 1 of 0 to 3 is dead, 2 and 3 move to slots 1 and 2 and
        // the size becomes 3.
        if (p.endTime < now) continue;
        // Velocity is in units per millisecond, as step is the elapsed time in milliseconds.
        p.pos += p.vector * step;
        box.addInternalPoint(p.pos);
        if (kept != i) particles_[kept] = p;
        ++kept;
    }
    particles_.resize(kept);

    const float grow = std::max(size_.Width, size_.Height) * 0.5f;
    box.MinEdge -= core::vector3df(grow, grow, grow);
    box.MaxEdge += core::vector3df(grow, grow, grow);
    // Global particles lie in world space, but a scene node reports its box in its own space, so
    // the box is taken back through the inverse transformation.
    if (global_) {
        core::matrix4 inverse(AbsoluteTransformation, core::matrix4::EM4CONST_INVERSE);
        inverse.transformBoxEx(box);
    }
}

void CWakeParticleSystemSceneNode::OnRegisterSceneNode()
{
    if (!IsVisible || particles_.empty()) return;
    // With the effects, after everything see-through: drawn after the wakes'
    // layer, which draws the boats again over their wakes, a flame on a
    // boat stays over it.
    if (layer_ && layer_->collects(SceneManager)) layer_->add(this);
    else SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT_EFFECT);
    ISceneNode::OnRegisterSceneNode();
}

void CWakeParticleSystemSceneNode::growBuffer(u32 particleCount)
{
    // The buffer only gains quads here. Texture coordinates and indices are the same for every
    // particle and are written once; render fills in position, colour and normal each time.
    const u32 haveQuads = buffer_.Vertices.size() / 4;
    if (haveQuads >= particleCount && buffer_.Indices.size() >= particleCount * 6) return;
    buffer_.Vertices.reallocate(particleCount * 4);
    for (u32 q = haveQuads; q < particleCount; ++q) {
        video::S3DVertex v;
        v.TCoords.set(0, 0);
        buffer_.Vertices.push_back(v);
        v.TCoords.set(0, 1);
        buffer_.Vertices.push_back(v);
        v.TCoords.set(1, 1);
        buffer_.Vertices.push_back(v);
        v.TCoords.set(1, 0);
        buffer_.Vertices.push_back(v);
    }
    buffer_.Indices.reallocate(particleCount * 6);
    for (u32 q = buffer_.Indices.size() / 6; q < particleCount; ++q) {
        // Quad 2 starts at vertex 8 and gets the indices 8, 10, 9 and 8, 11, 10. At kMaxParticles
        // the last vertex is 64999, which still fits in a u16.
        const u16 v = static_cast<u16>(q * 4);
        const u16 quad[6] = {v, static_cast<u16>(v + 2), static_cast<u16>(v + 1),
                             v, static_cast<u16>(v + 3), static_cast<u16>(v + 2)};
        for (u16 i : quad) buffer_.Indices.push_back(i);
    }
}

void CWakeParticleSystemSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!driver || !camera) return;

    core::matrix4 m;
    if (billboard_)
        m = camera->getViewFrustum()->getTransform(video::ETS_VIEW);
    else
        m.setRotationDegrees(RelativeRotation);
    const core::vector3df horizontal = core::vector3df(m[0], m[4], m[8]) * (0.5f * size_.Width);
    const core::vector3df vertical = core::vector3df(m[1], m[5], m[9]) * (-0.5f * size_.Height);
    const core::vector3df normal(-m[2], -m[6], -m[10]);

    // A particle faded all the way to (0, 0, 0, 0) adds nothing to the
    // picture, blended by its colour or its alpha: it gets no quad.
    growBuffer(static_cast<u32>(particles_.size()));
    u32 count = 0;
    u32 lit = 0;
    for (const scene::SParticle& p : particles_) {
        if (p.color.color == 0) continue;
        // Only particles with some colour are counted, so a thinning of 3 draws the first, fourth
        // and seventh of those. A channel of 60 then becomes 180, and one of 100 stops at 255.
        if (lit++ % thinning_ != 0) continue;
        video::SColor colour = p.color;
        if (thinning_ > 1) {
            auto stronger = [this](u32 c) { return std::min<u32>(255, c * thinning_); };
            colour.set(stronger(colour.getAlpha()), stronger(colour.getRed()), stronger(colour.getGreen()),
                       stronger(colour.getBlue()));
        }
        video::S3DVertex* v = &buffer_.Vertices[count++ * 4];
        v[0].Pos = p.pos + horizontal + vertical;
        v[1].Pos = p.pos + horizontal - vertical;
        v[2].Pos = p.pos - horizontal - vertical;
        v[3].Pos = p.pos - horizontal + vertical;
        for (int c = 0; c < 4; ++c) {
            v[c].Color = colour;
            v[c].Normal = normal;
        }
    }

    if (count > 0) {
        core::matrix4 world;
        // Global positions are already in world space and need no world matrix. Local ones are
        // only shifted to the node, which leaves the quads' orientation as computed above.
        if (!global_) world.setTranslation(AbsoluteTransformation.getTranslation());
        driver->setTransform(video::ETS_WORLD, world);
        driver->setMaterial(buffer_.Material);
        driver->drawVertexPrimitiveList(buffer_.getVertices(), count * 4, buffer_.getIndices(), count * 2,
                                        video::EVT_STANDARD, scene::EPT_TRIANGLES, video::EIT_16BIT);
    }

    if (DebugDataVisible & scene::EDS_BBOX) {
        driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
        video::SMaterial debug;
        debug.Lighting = false;
        driver->setMaterial(debug);
        driver->draw3DBox(buffer_.BoundingBox, video::SColor(0, 255, 255, 255));
    }
}

} // namespace kelvane
