#pragma once
// Wraps a compiled shader material: nodes carry the id of this renderer,
// which hands every call on to the engine's renderer of the compiled
// material. Under OpenGL the user clip planes stay on while it draws (the
// shaders write the clip vertex).

#include <irrlicht.h>

namespace kelvane {

class ShaderRenderer : public irr::video::IMaterialRenderer {
public:
    // Holds a reference to the driver's renderer of `materialType` (if any).
    ShaderRenderer(irr::video::IVideoDriver* driver, irr::s32 materialType);
    ~ShaderRenderer() override;

    void OnSetMaterial(const irr::video::SMaterial& material, const irr::video::SMaterial& lastMaterial,
                       bool resetAllRenderstates, irr::video::IMaterialRendererServices* services) override;
    bool OnRender(irr::video::IMaterialRendererServices* services, irr::video::E_VERTEX_TYPE vertexType) override;
    void OnUnsetMaterial() override;
    bool isTransparent() const override;
    // 1 (cannot render) without a compiled material.
    irr::s32 getRenderCapability() const override;

    irr::s32 compiledType() const { return compiledType_; }

private:
    irr::video::IMaterialRenderer* base_ = nullptr;
    irr::s32 compiledType_;
};

} // namespace kelvane
