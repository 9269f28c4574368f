#include "game/effects/Water.h"

#include "game/core/FourCC.h"
#include "game/core/Log.h"
#include "game/core/Random.h"
#include "game/effects/CFogSkyBoxSceneNode.h"
#include "game/effects/CWakeParticleSystemSceneNode.h"
#include "game/effects/ShaderMaterials.h"
#include "game/effects/SimpleWater.h"
#include "game/effects/UnderwaterGroundClip.h"
#include "game/engine/CoarseGround.h"
#include "game/engine/EngineContext.h"
#include "game/engine/GroundLod.h"
#include "game/engine/SceneTarget.h"
#include "settings/SettingsKeys.h"

#include <algorithm>

namespace kelvane {

using namespace irr;

// Does the water's passes in the scene's animation step, so that both images
// are ready before anything is drawn; it draws nothing itself.
class WaterSceneNode : public scene::ISceneNode {
public:
    WaterSceneNode(scene::ISceneManager* smgr, WaterModule* water)
        : scene::ISceneNode(smgr->getRootSceneNode(), smgr, -1), water_(water)
    {
        setAutomaticCulling(scene::EAC_OFF);
    }
    void OnAnimate(u32 timeMs) override
    {
        if (water_) water_->renderPasses(timeMs);
    }
    void render() override {}
    const core::aabbox3df& getBoundingBox() const override { return box_; }
    void forget() { water_ = nullptr; }

private:
    core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    WaterModule* water_;
};

namespace {

constexpr s32 kBoatId = fourCC("BOAT");
constexpr s32 kRampId = fourCC("RAMP");
// One wake particle in this many goes into the mirror image.
constexpr u32 kMirrorWakeThinning = 2;
// The shader writes its own colour, so the surface is drawn as a solid: it
// goes in the solid pass, writes depth, and the sky behind the scene is then
// shaded only where it shows instead of under the whole lake.
constexpr video::E_MATERIAL_TYPE kWaterBase = video::EMT_SOLID;

bool isSky(const scene::ISceneNode* node)
{
    return node->getType() == scene::ESNT_SKY_BOX || node->getType() == kFogSkyBoxType;
}

bool isParticles(const scene::ISceneNode* node)
{
    return node->getType() == kWakeParticleType || node->getType() == scene::ESNT_PARTICLE_SYSTEM;
}

// Whether renderPassTree would draw anything see-through for the node.
bool drawsTransparent(scene::ISceneNode* node, video::IVideoDriver* driver, bool particles)
{
    if (!node->isVisible() || (!particles && isParticles(node))) return false;
    for (u32 i = 0; i < node->getMaterialCount(); ++i) {
        const video::SMaterial& material = node->getMaterial(i);
        const video::IMaterialRenderer* renderer = driver->getMaterialRenderer(material.MaterialType);
        if (material.isTransparent() || (renderer && renderer->isTransparent())) return true;
    }
    for (scene::ISceneNode* child : node->getChildren())
        if (drawsTransparent(child, driver, particles)) return true;
    return false;
}

} // namespace

void renderPassTree(scene::ISceneNode* node, const PassContent& content, video::IVideoDriver* driver)
{
    // The ground is hidden while a stand-in draws it in the frame's view.
    if (node != content.ground && (!node->isVisible() || (!content.particles && isParticles(node)))) return;
    if (node->getType() == kGroundLodType) return;
    const scene::ESCENE_NODE_TYPE type = node->getType();
    if (node == content.ground && content.groundTiles) {
        content.groundTiles->renderCoarse();
    } else if (node == content.ground && content.coarseGround) {
        driver->setTransform(video::ETS_WORLD, node->getAbsoluteTransformation());
        const u32 buffers = std::min(content.coarseGround->getMeshBufferCount(), node->getMaterialCount());
        for (u32 i = 0; i < buffers; ++i) {
            driver->setMaterial(node->getMaterial(i));
            driver->drawMeshBuffer(content.coarseGround->getMeshBuffer(i));
        }
    } else if (type != scene::ESNT_CAMERA && type != scene::ESNT_LIGHT && !isSky(node)) {
        node->render();
    }
    for (scene::ISceneNode* child : node->getChildren()) renderPassTree(child, content, driver);
}

std::size_t opaqueHead(const std::vector<scene::ISceneNode*>& order, video::IVideoDriver* driver, bool particles)
{
    std::size_t n = 0;
    while (n < order.size() && !drawsTransparent(order[n], driver, particles)) ++n;
    return n;
}

WaterModule::WaterModule(EngineContext& engine, ShaderMaterials& shader, int quality, ClipPlaneTable& clip)
    : engine_(engine), shader_(shader), clip_(clip), quality_(keys::water.at(quality))
{
}

WaterModule::~WaterModule()
{
    if (node_) node_->forget();
}

void WaterModule::releaseWater()
{
    if (node_) node_->forget();
    node_ = nullptr;
    if (groundClip_) {
        if (scene::ISceneManager* smgr = engine_.sceneManager()) smgr->setLightManager(nullptr);
        groundClip_ = nullptr;
    }
    meshNode_ = nullptr;
    video::IVideoDriver* driver = engine_.driver();
    if (reflection_ && driver) driver->removeTexture(reflection_);
    if (refraction_ && driver) driver->removeTexture(refraction_);
    reflection_ = refraction_ = nullptr;
    // The scene's clearing takes the camera with it.
    reflectionCamera_ = nullptr;
    shader_.setReflectionCamera(nullptr);
    reflected_.clear();
    ground_ = nullptr;
    groundTiles_ = nullptr;
    if (coarseGround_) {
        // Made for this course alone: its buffer objects go with it.
        for (u32 i = 0; driver && i < coarseGround_->getMeshBufferCount(); ++i)
            driver->removeHardwareBuffer(coarseGround_->getMeshBuffer(i));
        coarseGround_->drop();
        coarseGround_ = nullptr;
    }
}

void WaterModule::beforeLoad()
{
    releaseWater();
    // Made only for the shader water; the shader itself may still fail.
    useShader_ = true;
    if (shader_.getMaterialType(kShaderWater, kWaterBase) == kWaterBase) {
        useShader_ = false;
        if (!toldFallback_) logPrint("Water: the water shader is not available; simple water.\n");
        toldFallback_ = true;
    }
    if (useShader_) {
        loadNormalStrip();
        video::IVideoDriver* driver = engine_.driver();
        if (!normalTexture_ && driver) {
            // Without mip levels: reading them halves the frame rate of
            // Mesa's software rasteriser, and the fog hides the far shimmer.
            const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
            driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
            normalTexture_ = driver->addTexture(core::dimension2du(strip_.frameWidth, strip_.frameHeight),
                                                "water_perlin", video::ECF_A8R8G8B8);
            driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
        }
    }
    if (ITimer* timer = engine_.timer()) randomSeed(timer->getRealTime());
    blend_.start();
}

void WaterModule::loadNormalStrip()
{
    if (stripLoaded_) return;
    strip_.frameWidth = strip_.frameHeight = 128;
    video::IVideoDriver* driver = engine_.driver();
    video::IImage* image = driver ? driver->createImageFromFile("materials/textures/perlin.png") : nullptr;
    if (!image) return;
    const core::dimension2du size = image->getDimension();
    if (size.Width / NormalMapBlend::kFrames > 0) {
        strip_.frameWidth = static_cast<int>(size.Width / NormalMapBlend::kFrames);
        strip_.frameHeight = static_cast<int>(size.Height);
        strip_.width = static_cast<int>(size.Width);
        strip_.pixels.resize(static_cast<std::size_t>(size.Width) * size.Height);
        for (u32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x) strip_.pixels[y * size.Width + x] = image->getPixel(x, y).color;
        stripLoaded_ = true;
    }
    image->drop();
}

void WaterModule::afterLoad()
{
    scene::ISceneManager* smgr = engine_.sceneManager();
    if (!smgr) return;
    if (useShader_ && quality_ != kWaterNoReflect)
        reflectionCamera_ = smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 0), -1,
                                                     false);
    shader_.setReflectionCamera(reflectionCamera_);
    createWater("terrain");
}

void WaterModule::createWater(const char* terrainName)
{
    scene::ISceneManager* smgr = engine_.sceneManager();
    NodeList grounds;
    findNodesByName(terrainName, grounds, smgr->getRootSceneNode());
    if (grounds.empty()) return;

    if (useShader_) {
        makeImages();
        if (!refraction_) {
            logPrint("Water: no render target for the refraction image; simple water.\n");
            useShader_ = false;
        }
    }
    if (!useShader_) {
        if (reflectionCamera_) reflectionCamera_->remove();
        reflectionCamera_ = nullptr;
        shader_.setReflectionCamera(nullptr);
        createSimpleWater(engine_);
        return;
    }

    scene::ISceneNode* ground = grounds.front();
    ground->updateAbsolutePosition();
    const core::aabbox3df box = ground->getTransformedBoundingBox();
    const core::vector3df extent = box.getExtent();
    scene::IAnimatedMesh* mesh = smgr->addHillPlaneMesh(
        "water", core::dimension2df(extent.X / 50.f, extent.Z / 50.f), core::dimension2du(50, 50), nullptr, 0.f,
        core::dimension2df(0, 0), core::dimension2df(extent.X / 60.f, extent.Z / 60.f));
    if (!mesh) {
        logPrint("Error creating water mesh.\n");
        logPrint("Error: Could not create water.\n");
        releaseWater();
        return;
    }
    // Centred on the ground's box, wherever the ground's origin sits.
    const core::vector3df centre(box.getCenter().X, getWaterHeight(), box.getCenter().Z);
    meshNode_ = smgr->addMeshSceneNode(mesh->getMesh(0), nullptr, -1, centre);
    smgr->getMeshCache()->removeMesh(mesh);
    if (!meshNode_) {
        logPrint("Error: Could not create water.\n");
        releaseWater();
        return;
    }
    node_ = new WaterSceneNode(smgr, this);
    node_->drop();

    video::SMaterial& m = meshNode_->getMaterial(0);
    m.setTexture(0, normalTexture_);
    m.setTexture(1, reflection_);
    m.setTexture(2, refraction_);
    m.MaterialType = static_cast<video::E_MATERIAL_TYPE>(
        shader_.getMaterialType(kShaderWater, kWaterBase));
    m.Lighting = false;
    m.FogEnable = true;
    for (int layer : {1, 2}) {
        m.TextureLayer[layer].TextureWrapU = video::ETC_CLAMP_TO_EDGE;
        m.TextureLayer[layer].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
    }

    ground_ = ground;
    NodeList standIns;
    findNodesByType(kGroundLodType, standIns, smgr->getRootSceneNode());
    groundTiles_ = standIns.empty() ? nullptr : static_cast<GroundLodSceneNode*>(standIns.front());
    if (!groundTiles_ && (ground->getType() == scene::ESNT_OCTREE || ground->getType() == scene::ESNT_MESH)) {
        if (const scene::IMesh* fine = static_cast<scene::IMeshSceneNode*>(ground)->getMesh())
            coarseGround_ = coarseGroundMesh(*fine);
    }
    if (coarseGround_) {
        const scene::IMesh* fine = static_cast<scene::IMeshSceneNode*>(ground)->getMesh();
        u32 fineTriangles = 0, coarseTriangles = 0;
        for (u32 i = 0; i < fine->getMeshBufferCount(); ++i) fineTriangles += fine->getMeshBuffer(i)->getIndexCount() / 3;
        for (u32 i = 0; i < coarseGround_->getMeshBufferCount(); ++i)
            coarseTriangles += coarseGround_->getMeshBuffer(i)->getIndexCount() / 3;
        logPrint("Water: the images draw the ground with %u of its %u triangles.\n", coarseTriangles, fineTriangles);
    }
    if (groundTiles_) logPrint("Water: the images draw the ground's tiles in view at half its resolution.\n");

    // The scene manager holds it. Where the ground has a stand-in in the
    // frame's view, that is what the solid pass draws.
    groundClip_ = new UnderwaterGroundClip(groundTiles_ ? groundTiles_ : ground, clip_);
    smgr->setLightManager(groundClip_);
    groundClip_->drop();

    // The engine's sky boxes and the game's own fog sky boxes alike.
    scene::ISceneNode* root = smgr->getRootSceneNode();
    findNodesByType(scene::ESNT_SKY_BOX, reflected_, root);
    findNodesByType(kFogSkyBoxType, reflected_, root);
    findNodesByName(terrainName, reflected_, root);
    findNodesByName("buoy", reflected_, root);
    findNodesById(kBoatId, reflected_, root);
    logPrint("Water: %s.\n", keys::water.word(quality_));
}

void WaterModule::makeImages()
{
    video::IVideoDriver* driver = engine_.driver();
    const core::dimension2du size(static_cast<u32>(imageSize_), static_cast<u32>(imageSize_));
    refraction_ = driver->addRenderTargetTexture(size, "waterReflect");
    if (refraction_ && quality_ >= kWaterReflectSome) reflection_ = driver->addRenderTargetTexture(size, "waterRefract");
}

void WaterModule::setImageSize(int pixels)
{
    if (pixels < 16) pixels = 16;
    if (pixels == imageSize_) return;
    imageSize_ = pixels;
    // A course under way gets new images at once (the next frame draws them).
    if (!meshNode_ || !useShader_ || !refraction_) return;
    video::IVideoDriver* driver = engine_.driver();
    if (reflection_) driver->removeTexture(reflection_);
    driver->removeTexture(refraction_);
    reflection_ = refraction_ = nullptr;
    makeImages();
    video::SMaterial& m = meshNode_->getMaterial(0);
    m.setTexture(1, reflection_);
    m.setTexture(2, refraction_);
}

void WaterModule::simulate(const FrameTime& time)
{
    shader_.setWaterTime(time.nowMs);
    if (!stripLoaded_ || !normalTexture_ || !useShader_) return;
    blend_.advance(time.seconds);
    // The blend writes one tightly packed frame; any other layout is left as it is.
    const core::dimension2du size = normalTexture_->getSize();
    if (static_cast<int>(size.Width) != strip_.frameWidth || static_cast<int>(size.Height) != strip_.frameHeight ||
        normalTexture_->getPitch() != size.Width * 4)
        return;
    void* texels = normalTexture_->lock(video::ETLM_WRITE_ONLY);
    if (!texels) return;
    blendNormalFrames(strip_, blend_.frame, blend_.next, blend_.fraction(), static_cast<std::uint32_t*>(texels));
    normalTexture_->unlock();
    normalTexture_->regenerateMipMapLevels();
}

void WaterModule::endOfRun() { releaseWater(); }

void WaterModule::mirrorCamera()
{
    scene::ICameraSceneNode* active = engine_.sceneManager()->getActiveCamera();
    if (!active || active == reflectionCamera_) return;
    active->updateAbsolutePosition();
    reflectionCamera_->setFarValue(active->getFarValue());
    reflectionCamera_->setFOV(active->getFOV());
    reflectionCamera_->setNearValue(active->getNearValue());
    reflectionCamera_->setUpVector(active->getUpVector());
    reflectionCamera_->setAspectRatio(active->getAspectRatio());
    core::vector3df position = active->getAbsolutePosition();
    core::vector3df target = active->getTarget();
    position.Y = -position.Y;
    target.Y = -target.Y;
    reflectionCamera_->setPosition(position);
    reflectionCamera_->setTarget(target);
    reflectionCamera_->updateAbsolutePosition();
}

void WaterModule::renderPasses(u32 timeMs)
{
    if (reflectionCamera_ && useShader_ && quality_ != kWaterNoReflect) mirrorCamera();
    if (!meshNode_ || !meshNode_->isVisible() || !useShader_) return;
    scene::ISceneManager* smgr = engine_.sceneManager();
    video::IVideoDriver* driver = engine_.driver();
    meshNode_->setVisible(false);
    engine_.engineTimer().hold(true);
    scene::ICameraSceneNode* camera = smgr->getActiveCamera();
    if (camera) camera->grab();

    const video::SColor clear(0, 0, 0, 0);
    if (refraction_ && driver->setRenderTarget(refraction_, false, true, clear)) {
        if (camera) {
            camera->OnAnimate(timeMs);
            camera->updateAbsolutePosition();
            camera->render();
        }
        // Keeps what lies at or below y = 1. The boats' wakes, spray and
        // flames stay out: seen from above through the surface they add next
        // to nothing that the frame's own particles over the lake do not
        // show, and they were a large share of the pass. (In the mirror they
        // are the foam on the wake's water.)
        drawPass(false, false, core::plane3df(core::vector3df(0, 1, 0), core::vector3df(0, -1, 0)));
        backToScene(driver);
    }
    if (reflection_ && reflectionCamera_ && driver->setRenderTarget(reflection_, false, true, clear)) {
        smgr->setActiveCamera(reflectionCamera_);
        reflectionCamera_->render();
        // The wakes' foam in the small mirror image from half their quads.
        // (Asked by class: a node may draw as a wake without being one.)
        NodeList found;
        findNodesByType(kWakeParticleType, found, smgr->getRootSceneNode());
        std::vector<CWakeParticleSystemSceneNode*> wakes;
        for (scene::ISceneNode* node : found)
            if (auto* wake = dynamic_cast<CWakeParticleSystemSceneNode*>(node)) wakes.push_back(wake);
        for (CWakeParticleSystemSceneNode* wake : wakes) wake->setThinning(fullDetail_ ? 1 : kMirrorWakeThinning);
        // Keeps what stands at or above y = -1.
        drawPass(quality_ == kWaterReflectAll, true, core::plane3df(core::vector3df(0, -1, 0), core::vector3df(0, 1, 0)));
        for (CWakeParticleSystemSceneNode* wake : wakes) wake->setThinning(1);
        backToScene(driver);
        smgr->setActiveCamera(camera);
        if (camera) camera->render();
    }

    clip_.enable(0, false);
    if (camera) camera->drop();
    engine_.engineTimer().hold(false);
    meshNode_->setVisible(true);
}

void WaterModule::backToScene(video::IVideoDriver* driver) const
{
    if (sceneTarget_) sceneTarget_->bind(driver, false, true);
    else driver->setRenderTarget(nullptr, false, true, video::SColor(0, 0, 0, 0));
}

void WaterModule::drawPass(bool wholeScene, bool particles, const core::plane3df& keep)
{
    scene::ISceneManager* smgr = engine_.sceneManager();
    video::IVideoDriver* driver = engine_.driver();
    scene::ISceneNode* root = smgr->getRootSceneNode();
    ClipPlaneTable& clip = clip_;

    // The scene's lights, placed in this pass's view.
    driver->deleteAllDynamicLights();
    NodeList lights;
    findNodesByType(scene::ESNT_LIGHT, lights, root);
    for (scene::ISceneNode* light : lights)
        if (light->isVisible()) light->render();

    // What the pass draws, in order.
    NodeList order;
    if (wholeScene) {
        for (scene::ISceneNode* child : root->getChildren()) order.push_back(child);
    } else {
        for (scene::ISceneNode* node : reflected_)
            if (!isSky(node)) order.push_back(node);
        findNodesById(kRampId, order, root);
    }
    NodeList skies;
    if (wholeScene) {
        findNodesByType(scene::ESNT_SKY_BOX, skies, root);
        findNodesByType(kFogSkyBoxType, skies, root);
    } else {
        for (scene::ISceneNode* node : reflected_)
            if (isSky(node)) skies.push_back(node);
    }

    // The sky is the background of both images, drawn around the camera
    // (below the surface for the mirror camera) without the clip plane. It
    // goes in at the far plane after the opaque nodes at the head of the
    // pass and before the first one with anything see-through in it (the
    // boats' spray), so only the sky that shows is shaded and the picture is
    // the one the sky drawn first would give.
    const PassContent content{particles, ground_, passGround(), groundTiles_};
    const std::size_t head = opaqueHead(order, driver, particles);
    clip.set(0, keep, true);
    for (std::size_t i = 0; i < head; ++i) renderPassTree(order[i], content, driver);
    clip.enable(0, false);
    for (scene::ISceneNode* sky : skies)
        if (sky->isVisible()) sky->render();
    clip.set(0, keep, true);
    for (std::size_t i = head; i < order.size(); ++i) renderPassTree(order[i], content, driver);
}

} // namespace kelvane
