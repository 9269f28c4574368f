#include "game/effects/WakeLayer.h"

#include "game/effects/CWakeParticleSystemSceneNode.h"
#include "game/engine/SceneTarget.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

using namespace irr;

// Stands for the layer in the scene's last pass, after everything
// see-through, where the wakes' additive colour lands on the finished
// picture. It is never part of the scene tree: the layer registers it.
class WakeLayer::Node : public scene::ISceneNode {
public:
    Node(scene::ISceneManager* smgr, WakeLayer* layer) : scene::ISceneNode(nullptr, smgr, -1), layer_(layer)
    {
        setAutomaticCulling(scene::EAC_OFF);
    }
    void OnRegisterSceneNode() override {}
    void render() override { layer_->compose(); }
    const core::aabbox3df& getBoundingBox() const override { return box_; }

private:
    WakeLayer* layer_;
    core::aabbox3df box_{0, 0, 0, 0, 0, 0};
};

WakeLayer::WakeLayer(int divisor, const SceneTarget* scene) : divisor_(divisor < 1 ? 1 : divisor), scene_(scene) {}

WakeLayer::~WakeLayer()
{
    // The buffer is the driver's; it goes with the driver.
    if (node_) node_->drop();
}

void WakeLayer::setDivisor(int divisor) { divisor_ = divisor < 1 ? 1 : divisor; }

bool WakeLayer::collects(scene::ISceneManager* smgr)
{
    if (!smgr) return false;
    if (smgr != smgr_) {
        video::IVideoDriver* driver = smgr->getVideoDriver();
        unsupported_ = !driver || !driver->queryFeature(video::EVDF_RENDER_TO_TARGET);
        if (node_) node_->drop();
        node_ = new Node(smgr, this);
        smgr_ = smgr;
        buffer_ = nullptr;
        nodes_.clear();
    }
    return true;
}

void WakeLayer::add(CWakeParticleSystemSceneNode* node)
{
    // The first node again: a new registration began without the last one
    // drawn (a pass that registers but never renders); start afresh.
    if (!nodes_.empty() && nodes_.front() == node) nodes_.clear();
    if (nodes_.empty()) {
        // The pass draws its nodes from the farthest: the layer goes first,
        // so the effects added after it (the flames) stay over the boats
        // drawn again, as they lie over the boats in the scene.
        if (scene::ICameraSceneNode* camera = smgr_->getActiveCamera()) {
            const core::vector3df from = camera->getAbsolutePosition();
            const core::vector3df ahead = (camera->getTarget() - from).normalize();
            node_->setPosition(from + ahead * camera->getFarValue());
            node_->updateAbsolutePosition();
        }
        smgr_->registerNodeForRendering(node_, scene::ESNRP_TRANSPARENT_EFFECT);
    }
    nodes_.push_back(node);
}

bool WakeLayer::ensureBuffer(video::IVideoDriver* driver, const core::dimension2du& size)
{
    if (buffer_ && buffer_->getSize() == size) return true;
    if (buffer_) driver->removeTexture(buffer_);
    buffer_ = driver->addRenderTargetTexture(size, "wakeLayer");
    return buffer_ != nullptr;
}

void WakeLayer::compose()
{
    if (nodes_.empty() || !smgr_) return;
    video::IVideoDriver* driver = smgr_->getVideoDriver();
    std::vector<scene::ISceneNode*> boats;
    for (CWakeParticleSystemSceneNode* node : nodes_) {
        scene::ISceneNode* boat = node->getParent();
        if (boat && std::find(boats.begin(), boats.end(), boat) == boats.end()) boats.push_back(boat);
    }
    if (divisor_ <= 1 || unsupported_ || !drawThroughBuffer(driver)) {
        // No buffer: the wakes straight into the scene.
        for (CWakeParticleSystemSceneNode* node : nodes_) node->render();
    }
    nodes_.clear();
    drawBoatsOver(driver, boats);
}

bool WakeLayer::drawThroughBuffer(video::IVideoDriver* driver)
{
    const core::dimension2du scene = driver->getCurrentRenderTargetSize();
    const core::dimension2du size(scene.Width / divisor_ > 0 ? scene.Width / divisor_ : 1,
                                  scene.Height / divisor_ > 0 ? scene.Height / divisor_ : 1);
    if (!ensureBuffer(driver, size) || !driver->setRenderTarget(buffer_, true, false, video::SColor(0, 0, 0, 0)))
        return false;
    for (CWakeParticleSystemSceneNode* node : nodes_) node->render();
    if (scene_) scene_->bind(driver, false, false);
    else driver->setRenderTarget(nullptr, false, false);

    // The buffer over the whole scene, its colour added as each quad's was
    // (one plus the destination times one minus the source): adding into a
    // cleared buffer and then adding the buffer gives the same sum.
    const core::matrix4 view = driver->getTransform(video::ETS_VIEW);
    const core::matrix4 projection = driver->getTransform(video::ETS_PROJECTION);
    const core::matrix4 identity;
    driver->setTransform(video::ETS_WORLD, identity);
    driver->setTransform(video::ETS_VIEW, identity);
    driver->setTransform(video::ETS_PROJECTION, identity);
    video::SMaterial m;
    m.MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
    m.Lighting = false;
    m.FogEnable = false;
    m.ZBuffer = video::ECFN_NEVER;
    m.ZWriteEnable = false;
    m.BackfaceCulling = false;
    m.setTexture(0, buffer_);
    m.TextureLayer[0].BilinearFilter = true;
    m.TextureLayer[0].TextureWrapU = video::ETC_CLAMP_TO_EDGE;
    m.TextureLayer[0].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
    driver->setMaterial(m);
    const video::SColor white(255, 255, 255, 255);
    const video::S3DVertex quad[4] = {
        video::S3DVertex(-1, 1, 0, 0, 0, 1, white, 0, 0),
        video::S3DVertex(1, 1, 0, 0, 0, 1, white, 1, 0),
        video::S3DVertex(1, -1, 0, 0, 0, 1, white, 1, 1),
        video::S3DVertex(-1, -1, 0, 0, 0, 1, white, 0, 1),
    };
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    driver->drawIndexedTriangleList(quad, 4, indices, 2);
    driver->setTransform(video::ETS_VIEW, view);
    driver->setTransform(video::ETS_PROJECTION, projection);
    return true;
}

void WakeLayer::drawBoatsOver(video::IVideoDriver* driver, const std::vector<scene::ISceneNode*>& boats)
{
    // Each boat's solid materials as the solid pass drew them (this pass
    // draws no see-through ones), so the same depth: only where the boat
    // is what the scene shows. Its model's origin is on its waterline; the
    // part under it stays as the water shows it.
    // In a scene drawn smaller than the screen, its pictures are read as at
    // the screen's size: a smaller scene reads coarser mip levels, whose
    // averages wash the boat's colour out into its white stripes.
    const float scale = static_cast<float>(driver->getCurrentRenderTargetSize().Width) /
                        static_cast<float>(driver->getScreenSize().Width);
    const s8 bias = scale < 0.99f && scale > 0.f ? static_cast<s8>(std::lround(8.f * std::log2(scale))) : 0;
    for (scene::ISceneNode* boat : boats) {
        const core::plane3df waterline(boat->getAbsolutePosition(), core::vector3df(0, 1, 0));
        const bool clipped = driver->setClipPlane(kWaterlinePlane, waterline, true);
        std::vector<s8> biases;
        for (u32 i = 0; i < boat->getMaterialCount(); ++i) {
            biases.push_back(boat->getMaterial(i).TextureLayer[0].LODBias);
            boat->getMaterial(i).TextureLayer[0].LODBias = static_cast<s8>(biases.back() + bias);
        }
        boat->render();
        for (u32 i = 0; i < boat->getMaterialCount(); ++i) boat->getMaterial(i).TextureLayer[0].LODBias = biases[i];
        if (clipped) driver->enableClipPlane(kWaterlinePlane, false);
    }
}

} // namespace kelvane
