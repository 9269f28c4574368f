#pragma once
// A picture copied into the top-left corner of a power-of-two ARGB texture,
// the rest transparent black, so every driver can draw it unscaled.

#include <irrlicht.h>

namespace kelvane {

struct PaddedTexture {
    irr::video::ITexture* texture = nullptr;  // owned by the driver's cache
    irr::core::dimension2du pictureSize;
};

// Nothing (texture == nullptr) when the picture cannot be loaded or the
// texture cannot be made.
PaddedTexture createPaddedTexture(irr::video::IVideoDriver* driver, const char* picture, const char* name);

} // namespace kelvane
