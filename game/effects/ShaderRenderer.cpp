/*
 * Forwards material calls to a renderer the driver already has, holding one reference to it from
 * construction to destruction. Without one, the setters do nothing, OnRender returns false and the
 * material counts as opaque.
 */
#include "game/effects/ShaderRenderer.h"

namespace kelvane {

ShaderRenderer::ShaderRenderer(irr::video::IVideoDriver* driver, irr::s32 materialType) : compiledType_(materialType)
{
    // A negative id must be stopped before the cast, which would turn it into a huge index.
    if (driver && materialType >= 0) base_ = driver->getMaterialRenderer(static_cast<irr::u32>(materialType));
    if (base_) base_->grab();
}

ShaderRenderer::~ShaderRenderer()
{
    if (base_) base_->drop();
}

void ShaderRenderer::OnSetMaterial(const irr::video::SMaterial& material, const irr::video::SMaterial& lastMaterial,
                                   bool resetAllRenderstates, irr::video::IMaterialRendererServices* services)
{
    if (base_) base_->OnSetMaterial(material, lastMaterial, resetAllRenderstates, services);
}

bool ShaderRenderer::OnRender(irr::video::IMaterialRendererServices* services, irr::video::E_VERTEX_TYPE vertexType)
{
    return base_ && base_->OnRender(services, vertexType);
}

void ShaderRenderer::OnUnsetMaterial()
{
    if (base_) base_->OnUnsetMaterial();
}

bool ShaderRenderer::isTransparent() const { return base_ && base_->isTransparent(); }

// Any answer but 0 makes drawableMaterialType choose solid for this material.
irr::s32 ShaderRenderer::getRenderCapability() const { return base_ ? base_->getRenderCapability() : 1; }

} // namespace kelvane
