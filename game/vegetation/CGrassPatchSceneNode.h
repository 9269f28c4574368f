#pragma once
// The grass of one rectangle of the ground: tufts scattered once when the
// patch is made, each an upright quad seen from both sides; every frame the
// visible ones (at most 800, thinned beyond half the drawing distance) are
// written into one buffer and drawn in one call.

#include "game/effects/ICompatSceneNode.h"

#include <vector>

namespace kelvane {

class TerrainPopulation;

struct SGrassParticle {
    irr::core::vector3df position;  // node space, the quad's centre
    irr::s32 column = 0, row = 0;   // texture cell
    irr::core::vector3df corners[4];
};

struct GrassArea {
    float x0, z0, x1, z1;  // world x and z
};

class CGrassPatchSceneNode : public ICompatSceneNode {
public:
    static constexpr int kColumns = 4, kRows = 2;
    static constexpr irr::u32 kMaxQuads = 800;
    // A patch never tries more tufts than this (far more than it can draw).
    static constexpr int kMaxTufts = 16384;

    // Scatters the tufts with the calling thread's random numbers, asking
    // `heights` for the ground under each.
    CGrassPatchSceneNode(irr::scene::ISceneNode* parent, const TerrainPopulation& heights,
                         irr::scene::ISceneManager* smgr, const GrassArea& area);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }
    irr::u32 getMaterialCount() const override { return 1; }

    const std::vector<SGrassParticle>& tufts() const { return tufts_; }
    irr::u32 quadsDrawn() const { return quadsDrawn_; }
    const irr::core::array<irr::video::S3DVertex>& vertices() const { return vertices_; }

private:
    void scatter(const TerrainPopulation& heights);

    std::vector<SGrassParticle> tufts_;
    float drawDistanceSq_ = 1000000.0f;
    float leftU_[kColumns * kRows], rightU_[kColumns * kRows], topV_[kColumns * kRows], bottomV_[kColumns * kRows];
    GrassArea area_;
    irr::video::SMaterial material_;
    irr::core::array<irr::video::S3DVertex> vertices_;
    irr::core::array<irr::u16> indices_;
    irr::u32 quadsDrawn_ = 0;
    irr::core::aabbox3df box_{0, 0, 0, 0, 0, 0};
};

} // namespace kelvane
