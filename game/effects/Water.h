#pragma once
// The lake drawn with the water shader: a surface over the whole terrain
// that mixes an animated normal map with a refraction image of what lies
// under it and (unless "noreflect") a reflection image of what stands above
// it, both rendered every frame before the scene by the water's own scene
// node. When the shader or the refraction image cannot be had, the course
// gets the simple water instead.

#include "game/core/CourseModule.h"
#include "game/effects/WaterNormalMap.h"
#include "game/engine/SceneHelpers.h"
#include "settings/SettingsKeys.h"

#include <irrlicht.h>

namespace kelvane {

class EngineContext;
class GroundLodSceneNode;
class SceneTarget;
class ShaderMaterials;
class UnderwaterGroundClip;
class WaterSceneNode;

// How many nodes at the head of a water pass's order draw nothing
// see-through in their visible subtrees (particle nodes left out unless
// `particles`); the pass's sky goes in after them.
std::size_t opaqueHead(const std::vector<irr::scene::ISceneNode*>& order, irr::video::IVideoDriver* driver,
                       bool particles);

// What a water pass draws of the scene: the ground's own triangles give way
// to a copy at half its resolution (the images are small and the normal map
// ripples them), and particle nodes stay out unless `particles`.
struct PassContent {
    bool particles = true;
    irr::scene::ISceneNode* ground = nullptr;
    const irr::scene::IMesh* coarseGround = nullptr;  // drawn with the ground's materials
    // The ground's tiles, which draw it coarse and only where the pass's
    // camera looks (before the coarse mesh).
    GroundLodSceneNode* groundTiles = nullptr;
};

// A node's own drawing and then its children's, depth first, as a water pass
// draws them: hidden nodes stay out; cameras, lights and skies are left
// alone (a camera's render would put its own view back, the lights are set
// per pass, the skies go in at the far plane).
void renderPassTree(irr::scene::ISceneNode* node, const PassContent& content, irr::video::IVideoDriver* driver);


// The water surface is the plane y = 0 everywhere.
constexpr float getWaterHeight() { return 0.f; }

class WaterModule : public CourseModule {
public:
    // `engine` and `clip`, the game's clip planes, outlive the module.
    WaterModule(EngineContext& engine, ShaderMaterials& shader, int quality, ClipPlaneTable& clip);
    ~WaterModule() override;

    const char* name() const override { return "water"; }
    // Releases the old course's images, decides the shader water and draws
    // the first pair of normal-map frames (the course choice follows).
    void beforeLoad() override;
    // The mirror camera, the surface, its images and the list of what they show.
    void afterLoad() override;
    void simulate(const FrameTime& time) override;
    void endOfRun() override;

    // The scene node's animation step: the two extra passes.
    void renderPasses(irr::u32 timeMs);

    // The mirror images' side in pixels (512 is the full picture).
    void setImageSize(int pixels);
    int imageSize() const { return imageSize_; }
    // Where the frame draws the scene (nullptr: the screen), which the
    // passes go back to; it outlives the module.
    void setSceneTarget(const SceneTarget* target) { sceneTarget_ = target; }

    bool usesShader() const { return useShader_; }
    irr::scene::ICameraSceneNode* reflectionCamera() const { return reflectionCamera_; }
    irr::video::ITexture* refractionTarget() const { return refraction_; }
    irr::video::ITexture* reflectionTarget() const { return reflection_; }
    irr::video::ITexture* normalTexture() const { return normalTexture_; }
    irr::scene::ISceneNode* meshNode() const { return meshNode_; }
    const UnderwaterGroundClip* groundClip() const { return groundClip_; }
    const NodeList& reflectedNodes() const { return reflected_; }
    const NormalMapBlend& normalBlend() const { return blend_; }
    // The ground as the passes draw it (nullptr: its own triangles).
    const irr::scene::IMesh* passGround() const { return fullDetail_ ? nullptr : coarseGround_; }
    GroundLodSceneNode* passTiles() const { return groundTiles_; }
    // true: the passes draw the ground's own triangles (the still frames'
    // full picture, which the reduced one is measured against).
    void setFullDetail(bool full) { fullDetail_ = full; }

private:
    void releaseWater();
    void loadNormalStrip();
    void createWater(const char* terrainName);
    void makeImages();
    void backToScene(irr::video::IVideoDriver* driver) const;
    void mirrorCamera();
    void drawPass(bool wholeScene, bool particles, const irr::core::plane3df& keep);

    EngineContext& engine_;
    ShaderMaterials& shader_;
    ClipPlaneTable& clip_;
    const WaterQuality quality_;
    int imageSize_ = 512;
    const SceneTarget* sceneTarget_ = nullptr;
    bool useShader_ = false;
    bool toldFallback_ = false;
    irr::scene::ICameraSceneNode* reflectionCamera_ = nullptr;
    NormalStrip strip_;
    bool stripLoaded_ = false;
    irr::video::ITexture* normalTexture_ = nullptr;
    NormalMapBlend blend_;
    irr::video::ITexture* refraction_ = nullptr;
    irr::video::ITexture* reflection_ = nullptr;
    irr::scene::ISceneNode* meshNode_ = nullptr;
    WaterSceneNode* node_ = nullptr;
    UnderwaterGroundClip* groundClip_ = nullptr;
    NodeList reflected_;
    irr::scene::ISceneNode* ground_ = nullptr;
    irr::scene::IMesh* coarseGround_ = nullptr;  // held
    GroundLodSceneNode* groundTiles_ = nullptr;  // the scene's
    bool fullDetail_ = false;
};

} // namespace kelvane
