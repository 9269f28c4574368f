#pragma once
// The shader manager: compiles each of the game's shaders from "shaders/" on
// its first request, answers every request with a material type (the
// caller's fallback when shaders cannot run, so callers never need to know)
// and sets the shaders' constants whenever the engine activates one of their
// materials. One per process, made by the composition root.

#include <irrlicht.h>

#include <cstdint>

namespace kelvane {

// The shader slots; the slot is also the user data the engine hands back to
// OnSetConstants.
enum ShaderSlot : int {
    kShaderLit = 0,          // buoys, ramps
    kShaderLitSpecular = 1,  // boats
    kShaderLitDetail = 2,    // detail-mapped ground
    kShaderWater = 3,        // the lake
    kShaderVertexColour = 4, // leaf billboards
    kShaderSlots = 5
};

class EngineContext;

class ShaderMaterials : public irr::video::IShaderConstantSetCallBack {
public:
    // Compiles through `engine`'s driver and files (`engine` outlives the
    // manager); `shaderSupport`: the driver's verdict taken once at
    // initialisation.
    ShaderMaterials(const EngineContext& engine, bool shaderSupport);
    ~ShaderMaterials() override;

    // The material type to put on a node for `slot`. The first request for a
    // slot fixes its answer for good (the compiled material, or that first
    // caller's fallback when the driver cannot compile it); without shader
    // support every request gets its own fallback and nothing is fixed.
    irr::s32 getMaterialType(int slot, irr::s32 fallback = irr::video::EMT_SOLID);
    // The file name base of a slot ("unknown" outside 0..4).
    static const char* getShaderName(int slot);

    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

    bool shaderSupport() const { return shaderSupport_; }
    // Linear fog until the first course is loaded, exponential afterwards.
    bool linearFog() const { return linearFog_; }
    void setLinearFog(bool on) { linearFog_ = on; }
    // The water's mirror camera (nullptr: no reflection image). The water
    // sets it for its course and clears it before the scene goes.
    void setReflectionCamera(irr::scene::ICameraSceneNode* camera) { reflectionCamera_ = camera; }
    irr::scene::ICameraSceneNode* reflectionCamera() const { return reflectionCamera_; }
    // The frame's time in ms, by which the water's waves move: the same in
    // every pass of a frame, set by the water's simulation step.
    void setWaterTime(std::uint32_t ms) { waterTimeMs_ = ms; }

private:
    irr::s32 compile(int slot, irr::s32 fallback);
    void setLitConstants(irr::video::IMaterialRendererServices* services, int slot);
    void setWaterConstants(irr::video::IMaterialRendererServices* services);

    const EngineContext& engine_;
    bool shaderSupport_;
    bool linearFog_ = true;
    irr::s32 materialTypes_[kShaderSlots];
    irr::scene::ICameraSceneNode* reflectionCamera_ = nullptr;
    std::uint32_t waterTimeMs_ = 0;
};

} // namespace kelvane
