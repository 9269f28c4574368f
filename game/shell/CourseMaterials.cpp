#include "shell/CourseMaterials.h"

#include "core/Log.h"
#include "effects/DrawableMaterials.h"
#include "engine/EngineContext.h"
#include "engine/SceneHelpers.h"

namespace kelvane {
namespace {

void setAllMaterials(irr::scene::ISceneNode* node, void (*change)(irr::video::SMaterial&))
{
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) change(node->getMaterial(i));
}

void fogEverything(irr::scene::ISceneNode* node)
{
    for (irr::scene::ISceneNode* child : node->getChildren()) {
        setAllMaterials(child, [](irr::video::SMaterial& m) { m.FogEnable = true; });
        fogEverything(child);
    }
}

} // namespace

void prepareCourseMaterials(irr::scene::ISceneManager* smgr)
{
    if (!smgr) return;
    NodeList grounds;
    findNodesByName("terrain", grounds, smgr->getRootSceneNode());
    for (irr::scene::ISceneNode* ground : grounds) {
        if (ground->getMaterialCount() == 0) continue;
        irr::video::SMaterial& first = ground->getMaterial(0);
        first.Shininess = 0.f;
        first.SpecularColor.set(0, 0, 0, 0);
        // Without the water shaders the detail map tiles on its own layer.
        setAllMaterials(ground, [](irr::video::SMaterial& m) { m.getTextureMatrix(1).setTextureScale(20.f, 20.f); });
    }
    fogEverything(smgr->getRootSceneNode());
    if (const int solid = fallBackToDrawableMaterials(smgr->getVideoDriver(), smgr->getRootSceneNode()))
        logPrint("Materials: %d drawn solid, as this driver cannot draw them.\n", solid);
}

void CourseMaterialsModule::build(const CourseBuild&) { prepareCourseMaterials(engine().sceneManager()); }

} // namespace kelvane
