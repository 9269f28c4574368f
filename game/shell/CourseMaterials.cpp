/*
 * Sets the materials of a built course by walking its scene: ground and buoys get shader types,
 * then fog goes on, then types the driver cannot draw are replaced. The replacement runs after the
 * shader types are set, so that it sees them too. Ramps made later miss that walk, so a separate
 * function gives each its shader type and fog.
 */
#include "game/shell/CourseMaterials.h"

#include "game/core/Log.h"
#include "game/effects/DrawableMaterials.h"
#include "game/effects/ShaderMaterials.h"
#include "game/engine/SceneHelpers.h"

namespace kelvane {
namespace {

template <typename Change>
void setAllMaterials(irr::scene::ISceneNode* node, const Change& change)
{
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) change(node->getMaterial(i));
}

void fogEverything(irr::scene::ISceneNode* node)
{
    // The node passed in stays as it is and its descendants at every depth are changed, so one
    // call on the scene root covers the course.
    for (irr::scene::ISceneNode* child : node->getChildren()) {
        setAllMaterials(child, [](irr::video::SMaterial& m) { m.FogEnable = true; });
        fogEverything(child);
    }
}

void prepareGround(irr::scene::ISceneNode* ground, ShaderMaterials* shader, bool shaderMaterials, bool openGl)
{
    using irr::video::EMT_DETAIL_MAP;
    irr::video::SMaterial& first = ground->getMaterial(0);
    bool shaded = false;
    // Material 0 decides for the whole ground: when it is detail-mapped, every material of the
    // node takes the shader type.
    if (shader && shaderMaterials && first.MaterialType == EMT_DETAIL_MAP) {
        const irr::s32 type = shader->getMaterialType(kShaderLitDetail, EMT_DETAIL_MAP);
        setAllMaterials(ground, [type](irr::video::SMaterial& m) {
            m.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
        });
        // Getting EMT_DETAIL_MAP back means there is no shader type to use, so the detail texture
        // must stay in layer 1.
        shaded = type != EMT_DETAIL_MAP;
    }
    first.Shininess = 0.f;
    first.SpecularColor.set(0, 0, 0, 0);
    if (shaded && openGl) {
        // The shader reads the detail map from layer 3.
        setAllMaterials(ground, [](irr::video::SMaterial& m) {
            // Copied before layer 1 is cleared, or the detail texture would be lost.
            m.setTexture(3, m.getTexture(1));
            m.setTexture(1, nullptr);
            m.getTextureMatrix(3).setTextureScale(20.f, 20.f);
        });
    } else {
        // With a scale of 20 a coordinate of 0.05 lands on 1.0, so the texture repeats 20 times
        // between 0 and 1.
        setAllMaterials(ground, [](irr::video::SMaterial& m) { m.getTextureMatrix(1).setTextureScale(20.f, 20.f); });
    }
}

} // namespace

void prepareCourseMaterials(irr::scene::ISceneManager* smgr, ShaderMaterials* shader, bool shaded)
{
    if (!smgr) return;
    const bool shaderMaterials = shader && shaded;
    irr::video::IVideoDriver* driver = smgr->getVideoDriver();
    const bool openGl = driver && driver->getDriverType() == irr::video::EDT_OPENGL;
    NodeList grounds;
    findNodesByName("terrain", grounds, smgr->getRootSceneNode());
    for (irr::scene::ISceneNode* ground : grounds)
        if (ground->getMaterialCount() > 0) prepareGround(ground, shader, shaderMaterials, openGl);
    if (shaderMaterials) {
        NodeList buoys;
        findNodesByName("buoy", buoys, smgr->getRootSceneNode());
        for (irr::scene::ISceneNode* buoy : buoys) {
            const irr::s32 type = shader->getMaterialType(kShaderLit, irr::video::EMT_SOLID);
            setAllMaterials(buoy, [type](irr::video::SMaterial& m) {
                m.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
            });
        }
    }
    fogEverything(smgr->getRootSceneNode());
    if (const int solid = fallBackToDrawableMaterials(smgr->getVideoDriver(), smgr->getRootSceneNode()))
        logPrint("Materials: %d drawn solid, as this driver cannot draw them.\n", solid);
    if (shader) shader->setLinearFog(false);
}

RampLook courseRampLook(ShaderMaterials* shader, bool shaded)
{
    const bool shaderMaterials = shader && shaded;
    // The returned function keeps the bare `shader` pointer, so the shader manager must outlive
    // it. The type is asked for at each call, not here; without shader materials a ramp keeps its
    // own type and gains just fog.
    return [shader, shaderMaterials](irr::scene::IMeshSceneNode* ramp) {
        irr::s32 type = irr::video::EMT_SOLID;
        if (shaderMaterials) type = shader->getMaterialType(kShaderLit, irr::video::EMT_SOLID);
        setAllMaterials(ramp, [&](irr::video::SMaterial& m) {
            if (shaderMaterials) m.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
            m.FogEnable = true;
        });
    };
}

void CourseMaterialsModule::build(const CourseBuild&)
{
    prepareCourseMaterials(smgr_, shader_, shaded_);
}

} // namespace kelvane
