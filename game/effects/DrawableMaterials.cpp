/*
 * Swaps material types the driver cannot draw for plain solid. The check for one type asks the
 * driver about its renderer and features, and the tree walk applies that check to the materials of
 * a node and then to its children.
 */
#include "game/effects/DrawableMaterials.h"

namespace kelvane {

using namespace irr;

namespace {

bool needsSecondLayer(video::E_MATERIAL_TYPE type)
{
    switch (type) {
    case video::EMT_SOLID_2_LAYER:
    case video::EMT_LIGHTMAP:
    case video::EMT_LIGHTMAP_ADD:
    case video::EMT_LIGHTMAP_M2:
    case video::EMT_LIGHTMAP_M4:
    case video::EMT_LIGHTMAP_LIGHTING:
    case video::EMT_LIGHTMAP_LIGHTING_M2:
    case video::EMT_LIGHTMAP_LIGHTING_M4:
    case video::EMT_DETAIL_MAP:
    case video::EMT_REFLECTION_2_LAYER:
    case video::EMT_TRANSPARENT_REFLECTION_2_LAYER: return true;
    default: return false;
    }
}

} // namespace

video::E_MATERIAL_TYPE drawableMaterialType(video::IVideoDriver* driver, video::E_MATERIAL_TYPE type)
{
    if (type == video::EMT_SOLID || !driver) return video::EMT_SOLID;
    const auto index = static_cast<u32>(type);
    // The range check catches ids without a renderer: -1 becomes 4294967295 as a u32, lies past
    // the count and ends up solid. A capability of 0 is the engine's word for fully drawable.
    video::IMaterialRenderer* renderer =
        index < driver->getMaterialRendererCount() ? driver->getMaterialRenderer(index) : nullptr;
    if (!renderer || renderer->getRenderCapability() != 0) return video::EMT_SOLID;
    if (needsSecondLayer(type) && !driver->queryFeature(video::EVDF_MULTITEXTURE)) return video::EMT_SOLID;
    // A detail map is only a detail map when its layer tiles, which takes a
    // texture matrix; the software renderer has none and faults drawing one.
    if (type == video::EMT_DETAIL_MAP && !driver->queryFeature(video::EVDF_TEXTURE_MATRIX)) return video::EMT_SOLID;
    return type;
}

int fallBackToDrawableMaterials(video::IVideoDriver* driver, scene::ISceneNode* root)
{
    if (!root) return 0;
    int changed = 0;
    for (u32 i = 0; i < root->getMaterialCount(); ++i) {
        video::SMaterial& m = root->getMaterial(i);
        const video::E_MATERIAL_TYPE drawable = drawableMaterialType(driver, m.MaterialType);
        // Writing only on a difference makes the count exact and a repeated run harmless: solid
        // maps to solid, so a second pass with the same driver returns 0.
        if (drawable != m.MaterialType) {
            m.MaterialType = drawable;
            ++changed;
        }
    }
    for (scene::ISceneNode* child : root->getChildren()) changed += fallBackToDrawableMaterials(driver, child);
    return changed;
}

} // namespace kelvane
