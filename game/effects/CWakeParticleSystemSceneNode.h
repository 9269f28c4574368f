#pragma once
// A particle system for things that move fast: each frame's batch of new
// particles is spread evenly back along the path the node travelled since
// the previous frame, in space and in birth time, so a boat several units a
// frame leaves a continuous trail instead of one clump per frame.
//
// Unlike the engine's particle node it keeps no clock of its own: whoever
// owns it calls update(now) once a frame, after the node's absolute
// transformation is current, and registering for drawing only draws.

#include "game/core/FourCC.h"

#include <irrlicht.h>

#include <vector>

namespace kelvane {

class WakeLayer;

constexpr irr::scene::ESCENE_NODE_TYPE kWakeParticleType = static_cast<irr::scene::ESCENE_NODE_TYPE>(fourCC("wprt"));

class CWakeParticleSystemSceneNode : public irr::scene::ISceneNode {
public:
    // Four vertices a particle must stay within 16-bit indices.
    static constexpr irr::u32 kMaxParticles = 16250;

    CWakeParticleSystemSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr, irr::s32 id,
                                 const irr::core::vector3df& position, const irr::core::vector3df& rotation,
                                 bool billboard);
    ~CWakeParticleSystemSceneNode() override;

    // One step of the particles to `nowMs` (the caller's clock): emit along
    // the path travelled, run the affectors, move and expire, refit the box.
    void update(irr::u32 nowMs);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return buffer_.BoundingBox; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return buffer_.Material; }
    irr::u32 getMaterialCount() const override { return 1; }
    irr::scene::ESCENE_NODE_TYPE getType() const override { return kWakeParticleType; }

    // Holds `emitter` (may be nullptr) and lets the old one go.
    void setEmitter(irr::scene::IParticleEmitter* emitter);
    irr::scene::IParticleEmitter* emitter() const { return emitter_; }
    void addAffector(irr::scene::IParticleAffector* affector);
    void removeAllAffectors();
    const std::vector<irr::scene::IParticleAffector*>& affectors() const { return affectors_; }
    void setParticleSize(float width, float height);
    irr::core::dimension2df particleSize() const { return size_; }
    void setParticlesAreGlobal(bool global) { global_ = global; }
    bool billboard() const { return billboard_; }
    // Hands the node's drawing to `layer` (held; nullptr: drawn in the
    // scene's own pass) whenever the layer collects.
    void setLayer(WakeLayer* layer);
    WakeLayer* layer() const { return layer_; }

    const std::vector<irr::scene::SParticle>& particles() const { return particles_; }
    // Draws one particle in `every` (1: all), its colour and alpha that many
    // times stronger: where the quads are added over each other the picture
    // keeps its brightness with a fraction of the quads (the water's small
    // mirror image, rippled by the normal map, shows no single puff).
    void setThinning(irr::u32 every) { thinning_ = every < 1 ? 1 : every; }
    irr::u32 thinning() const { return thinning_; }
    // The quads of the last render, four vertices a particle drawn.
    const irr::scene::SMeshBuffer& quads() const { return buffer_; }

private:
    void emit(irr::u32 now, irr::u32 elapsed, const irr::core::vector3df& pathDelta);
    void expireAndMove(irr::u32 now, irr::u32 elapsed);
    void growBuffer(irr::u32 particleCount);

    std::vector<irr::scene::IParticleAffector*> affectors_;
    irr::scene::IParticleEmitter* emitter_ = nullptr;
    WakeLayer* layer_ = nullptr;
    std::vector<irr::scene::SParticle> particles_;
    irr::core::dimension2df size_{5.f, 5.f};
    irr::u32 lastEmitTime_ = 0;
    irr::scene::SMeshBuffer buffer_;
    bool global_ = true;
    irr::u32 thinning_ = 1;
    bool billboard_;
    bool hasLastPosition_ = false;
    irr::core::vector3df lastPosition_;
};

} // namespace kelvane
