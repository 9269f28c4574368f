#pragma once
// The boats' wakes drawn into a buffer smaller than the scene and laid over
// it in one piece. Nearly all of a software renderer's frame went into the
// wakes' overlapping quads; their foam is soft, so a half-size buffer looks
// the same (each quad's colour is added the same way, into the buffer and
// then from it) at a quarter of the pixels.
//
// The wake nodes hand themselves in while the scene registers its nodes; the
// layer draws them after the scene's see-through nodes. Reference counted:
// every wake node that may hand itself in holds the layer.

#include <irrlicht.h>

#include <vector>

namespace kelvane {

class CWakeParticleSystemSceneNode;
class SceneTarget;

class WakeLayer : public irr::IReferenceCounted {
public:
    // `divisor`: the scene's size over the buffer's; 1 draws the wakes
    // straight into the scene. `scene` (may be nullptr: the screen) is
    // where the scene is drawn, and so where the layer goes back to.
    explicit WakeLayer(int divisor, const SceneTarget* scene = nullptr);
    ~WakeLayer() override;

    int divisor() const { return divisor_; }
    void setDivisor(int divisor);

    // Whether `node`'s registration goes to the layer: a buffer is wanted
    // and the driver can draw into one.
    bool collects(irr::scene::ISceneManager* smgr);
    void add(CWakeParticleSystemSceneNode* node);

    // The buffer (nullptr until the first frame with wakes), for tests.
    irr::video::ITexture* buffer() const { return buffer_; }

    // Draws the wakes handed in this frame into the buffer and lays it over
    // the scene; called by the layer's own scene node.
    void compose();

private:
    class Node;

    bool ensureBuffer(irr::video::IVideoDriver* driver, const irr::core::dimension2du& size);

    int divisor_;
    const SceneTarget* scene_;
    std::vector<CWakeParticleSystemSceneNode*> nodes_;
    Node* node_ = nullptr;
    irr::scene::ISceneManager* smgr_ = nullptr;
    irr::video::ITexture* buffer_ = nullptr;
    bool unsupported_ = false;
};

} // namespace kelvane
