#pragma once
// Where the 3D scene is being drawn this frame: the screen, or a texture of
// the render scale's size that is stretched to the screen before the HUD.
// Passes that draw into images of their own (the water's mirror, the wakes'
// buffer) go back here, not to the screen.

#include <irrlicht.h>

namespace kelvane {

class SceneTarget {
public:
    // nullptr: the screen.
    irr::video::ITexture* texture() const { return texture_; }
    void setTexture(irr::video::ITexture* texture) { texture_ = texture; }

    // Makes it the driver's target again, clearing what is asked for.
    bool bind(irr::video::IVideoDriver* driver, bool clearColour, bool clearDepth,
              irr::video::SColor colour = irr::video::SColor(0, 0, 0, 0)) const
    {
        return driver->setRenderTarget(texture_, clearColour, clearDepth, colour);
    }

private:
    irr::video::ITexture* texture_ = nullptr;
};

} // namespace kelvane
