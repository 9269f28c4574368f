/*
 * Copies a picture pixel by pixel onto a transparent canvas with sides rounded up to powers of
 * two, so 100x60 lands on 128x64, and registers that canvas as a driver texture.
 */
#include "game/engine/PaddedTexture.h"

#include "game/core/Random.h"

#include <cstring>

namespace kelvane {

PaddedTexture createPaddedTexture(irr::video::IVideoDriver* driver, const char* picture, const char* name)
{
    PaddedTexture out;
    if (!driver) return out;
    irr::video::IImage* image = driver->createImageFromFile(picture);
    if (!image) return out;
    const irr::core::dimension2du size = image->getDimension();
    const irr::core::dimension2du padded(nextPowerOfTwo(size.Width), nextPowerOfTwo(size.Height));
    irr::video::IImage* canvas = driver->createImage(irr::video::ECF_A8R8G8B8, padded);
    if (canvas) {
        canvas->fill(irr::video::SColor(0, 0, 0, 0));
        for (irr::u32 y = 0; y < size.Height; ++y)
            for (irr::u32 x = 0; x < size.Width; ++x) canvas->setPixel(x, y, image->getPixel(x, y));
        // addTexture does not replace an entry of the same name, so the old texture goes first;
        // pointers to it kept elsewhere may dangle.
        if (irr::video::ITexture* old = driver->findTexture(name)) driver->removeTexture(old);
        out.texture = driver->addTexture(name, canvas);
        out.pictureSize = size;
        canvas->drop();
    }
    image->drop();
    return out;
}

} // namespace kelvane
