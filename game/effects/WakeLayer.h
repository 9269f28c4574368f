#pragma once
// The boats' wakes drawn into a buffer smaller than the scene and laid over
// it in one piece. Nearly all of a software renderer's frame went into the
// wakes' overlapping quads; their foam is soft, so a half-size buffer looks
// the same (each quad's colour is added the same way, into the buffer and
// then from it) at a quarter of the pixels.
//
// The wakes have no depth test (their quads lie on and in the water), so
// they would cover the boats they trail from; a small buffer stretched over
// the scene spreads its foam from beside a boat over the whole of a far one
// and washes its colour out. So once the wakes are down, at any size, the
// boats they belong to are drawn again above the waterline, against the
// scene's own depth: the foam lies behind and around each hull, never on it.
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
    // straight into the scene (and still the boats over them). `scene`
    // (may be nullptr: the screen) is where the scene is drawn, and so
    // where the layer goes back to.
    explicit WakeLayer(int divisor, const SceneTarget* scene = nullptr);
    ~WakeLayer() override;

    int divisor() const { return divisor_; }
    void setDivisor(int divisor);

    // Whether `node`'s registration goes to the layer (always, with a
    // scene manager): the wakes go down in one place, the boats over them.
    bool collects(irr::scene::ISceneManager* smgr);
    void add(CWakeParticleSystemSceneNode* node);

    // The buffer (nullptr until the first frame with wakes), for tests.
    irr::video::ITexture* buffer() const { return buffer_; }

    // Draws the wakes handed in this frame (into the buffer and then over
    // the scene, or straight into it), then their boats over them; called
    // by the layer's own scene node.
    void compose();

    // The user clip plane that keeps a boat's second drawing above its
    // waterline (no pass of the frame's own view clips with it).
    static constexpr irr::u32 kWaterlinePlane = 5;

private:
    class Node;

    bool ensureBuffer(irr::video::IVideoDriver* driver, const irr::core::dimension2du& size);
    // Lays the buffer over the scene it was drawn for; false: no buffer.
    bool drawThroughBuffer(irr::video::IVideoDriver* driver);
    void drawBoatsOver(irr::video::IVideoDriver* driver, const std::vector<irr::scene::ISceneNode*>& boats);

    int divisor_;
    const SceneTarget* scene_;
    std::vector<CWakeParticleSystemSceneNode*> nodes_;
    Node* node_ = nullptr;
    irr::scene::ISceneManager* smgr_ = nullptr;
    irr::video::ITexture* buffer_ = nullptr;
    bool unsupported_ = false;
};

} // namespace kelvane
