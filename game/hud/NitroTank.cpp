/*
 * Draws the nitro tank and flies the boost banner across the screen. The tank loads its pictures
 * once, checks that their sizes fit together, and on each draw composes the liquid into a texture
 * of its own, which it paints between the back and the front picture. The count decides which
 * liquid is used and how far down its strip the window looks. The banner's step stores whether and
 * where a frame shows, and its draw paints that.
 */
#include "game/hud/NitroTank.h"

#include "game/core/Log.h"
#include "game/core/Random.h"
#include "game/engine/PaddedTexture.h"
#include "game/hud/HUDBar.h"
#include "game/sound/Sound.h"

#include <string>

namespace kelvane {

using namespace irr;

namespace {

// The picture as 32-bit ARGB, owned by the caller (nullptr when missing).
video::IImage* loadArgb(video::IVideoDriver* driver, const char* file)
{
    // The image comes with a reference that passes to the caller. When a conversion is needed the
    // original is dropped even if the new image can't be made, so a failure returns nullptr and
    // leaks nothing. `driver` must not be null.
    video::IImage* image = driver->createImageFromFile(file);
    if (!image || image->getColorFormat() == video::ECF_A8R8G8B8) return image;
    video::IImage* argb = driver->createImage(video::ECF_A8R8G8B8, image->getDimension());
    if (argb) image->copyTo(argb);
    image->drop();
    return argb;
}

int screenWidth(video::IVideoDriver* driver) { return driver ? static_cast<int>(driver->getScreenSize().Width) : 0; }

} // namespace

NitroTank::NitroTank(video::IVideoDriver* driver, const HUDBar& sideBar, std::shared_ptr<HUDPainter> painter,
                     SoundCache* sounds)
    : driver_(driver), painter_(std::move(painter))
{
    // Set before prepare, so a tank whose pictures fail still has its sounds. The lambda keeps the
    // raw pointer, so `sounds` must outlive the tank; nullptr makes it silent.
    count_.play = [sounds](const char* sound) {
        if (sounds) sounds->play(sound, 0, 0.f);
    };
    ready_ = prepare();
    if (!ready_) {
        logPrint("Error preparing nitro tank.\n");
        return;
    }
    const core::dimension2du back = back_->getOriginalSize();
    // The same margin, 2% of the screen width cut to whole pixels, separates the tank from the
    // side bar and from the top: a width of 1280 gives 25.
    const int margin = static_cast<int>(0.02f * static_cast<float>(screenWidth(driver_)));
    // The bar's rectangle is read just this once, so the bar must be laid out before the tank is
    // made. With the bar at x 1200 and a margin of 25 the tank ends at 1175.
    const int right = sideBar.getRect().UpperLeftCorner.X - margin;
    area_ = core::recti(right - static_cast<s32>(back.Width), margin, right, margin + static_cast<s32>(back.Height));
}

NitroTank::~NitroTank()
{
    // These images hold references from loadArgb. rendered_ isn't dropped, because a texture made
    // by addTexture belongs to the driver.
    for (video::IImage* image : {mask_, contents_, contentsFull_})
        if (image) image->drop();
}

bool NitroTank::prepare()
{
    if (!driver_) return false;
    const PaddedTexture back = createPaddedTexture(driver_, "hud/nitro-back.png", "nitroBack");
    const PaddedTexture front = createPaddedTexture(driver_, "hud/nitro-front.png", "nitroFront");
    back_ = back.texture;
    front_ = front.texture;
    mask_ = loadArgb(driver_, "hud/nitro-mask.png");
    contents_ = loadArgb(driver_, "hud/nitro-contents.png");
    contentsFull_ = loadArgb(driver_, "hud/nitro-contents-full.png");
    if (mask_) {
        // The name is the same for every tank, so a texture left by an earlier one is removed
        // first. That earlier tank must not draw any more, as its pointer is then stale.
        if (video::ITexture* old = driver_->findTexture("nitro_rendered")) driver_->removeTexture(old);
        // Power-of-two sides, as every driver keeps them: the software renderer
        // scales other sizes down, and the liquid is written at the mask's size.
        const core::dimension2du size(nextPowerOfTwo(mask_->getDimension().Width),
                                      nextPowerOfTwo(mask_->getDimension().Height));
        // Drawn 1:1 only: no mipmaps to rebuild at every frame's upload.
        const bool mipMaps = driver_->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
        driver_->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
        rendered_ = driver_->addTexture(size, "nitro_rendered", video::ECF_A8R8G8B8);
        // The flag is state of the whole driver; without putting it back, textures created later
        // would lose their mipmaps too.
        driver_->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
        if (rendered_) {
            if (void* pixels = rendered_->lock()) {
                // The pitch is in bytes and covers the whole row. Clearing everything matters for
                // the padding, since compose writes just the area of the mask.
                std::fill_n(static_cast<u8*>(pixels), rendered_->getPitch() * rendered_->getSize().Height, u8{0});
                rendered_->unlock();
            }
        }
    }
    if (!back_ || !front_ || !mask_ || !contents_ || !contentsFull_ || !rendered_) return false;
    const core::dimension2du m = mask_->getDimension(), c = contents_->getDimension();
    // The liquid must be as wide as the mask and strictly taller, so that the window has room to
    // move and the height difference stays positive. Both liquids share one size because compose
    // uses one range for either. With a mask 128 high and contents 200 high the range is 72, and
    // the last row read is 72 + 127 = 199.
    if (m.Width != c.Width || m.Height >= c.Height || contentsFull_->getDimension() != c) return false;
    const core::dimension2du r = rendered_->getSize();
    // compose writes the mask's full width and height into this texture, so a smaller one would be
    // overrun.
    if (r.Width < m.Width || r.Height < m.Height) return false;
    logPrint("m_mask pitch = %d\n", static_cast<int>(mask_->getPitch()));
    logPrint("m_rendered pitch = %d\n", static_cast<int>(rendered_->getPitch()));
    logPrint("m_contents pitch = %d\n", static_cast<int>(contents_->getPitch()));
    logPrint("mask size = (%d, %d)\n", static_cast<int>(m.Width), static_cast<int>(m.Height));
    logPrint("contents size = (%d, %d)\n", static_cast<int>(c.Width), static_cast<int>(c.Height));
    logPrint("rendered size = (%d, %d)\n", static_cast<int>(rendered_->getSize().Width),
             static_cast<int>(rendered_->getSize().Height));
    logPrint("rendered orig size = (%d, %d)\n", static_cast<int>(rendered_->getOriginalSize().Width),
             static_cast<int>(rendered_->getOriginalSize().Height));
    return true;
}

bool NitroTank::compose()
{
    // Write-only is enough because each pixel under the mask is replaced. This lock comes first,
    // so a failure returns with nothing left locked.
    auto* out = static_cast<std::uint32_t*>(rendered_->lock(video::ETLM_WRITE_ONLY));
    if (!out) return false;
    const core::dimension2du m = mask_->getDimension();
    video::IImage* source = count_.showsFullContents() ? contentsFull_ : contents_;
    const int range = static_cast<int>(contents_->getDimension().Height - m.Height);
    // Irrlicht gives pitches in bytes, while composeLiquid counts in 32-bit pixels, hence the
    // division by 4.
    composeLiquid(static_cast<const std::uint32_t*>(source->lock()), static_cast<int>(source->getPitch() / 4),
                  static_cast<const std::uint32_t*>(mask_->lock()), static_cast<int>(mask_->getPitch() / 4), out,
                  static_cast<int>(rendered_->getPitch() / 4), static_cast<int>(m.Width), static_cast<int>(m.Height),
                  count_.contentsOffset(range));
    source->unlock();
    mask_->unlock();
    rendered_->unlock();
    return true;
}

// Without its pictures the tank still counts, drains and empties (in
// `step`): held full it would raise a ramp after every jump for the rest of
// the run.
void NitroTank::draw()
{
    // ready_ is tested before compose, which dereferences the images and the texture without
    // checks of its own.
    if (!ready_ || !compose() || !painter_) return;
    const core::dimension2du m = mask_->getDimension();
    const int w = static_cast<int>(m.Width), h = static_cast<int>(m.Height);
    const core::position2di at = area_.UpperLeftCorner;
    // The order puts the liquid over the back and under the front. All three are cut to the mask's
    // size, which keeps the padding out of sight.
    for (video::ITexture* t : {back_, rendered_, front_}) painter_->drawPicture(t, at.X, at.Y, w, h);
}

NitroBanner::NitroBanner(video::IVideoDriver* driver, std::shared_ptr<HUDPainter> painter, SoundCache* sounds)
    : driver_(driver),
      painter_(std::move(painter)),
      flight_(driver ? static_cast<int>(driver->getScreenSize().Width) : 0,
              driver ? static_cast<int>(driver->getScreenSize().Height) : 0)
{
    flight_.speak = [sounds] {
        if (sounds) sounds->play("nitro.ogg", 0, 0.f);
    };
    // File and texture names count from 1, the array from 0. Loading stops at the first missing
    // picture, and without a driver nothing is loaded.
    for (int i = 0; driver_ && i < BannerFlight::kFrames; ++i) {
        const std::string picture = "hud/nitro" + std::to_string(i + 1) + ".png";
        const std::string name = "nitroBoost" + std::to_string(i + 1);
        frames_[static_cast<std::size_t>(i)] = createPaddedTexture(driver_, picture.c_str(), name.c_str()).texture;
        if (!frames_[static_cast<std::size_t>(i)]) break;
    }
}

// Counts the unbroken run from the first frame, which matches how the constructor stops at a gap.
int NitroBanner::framesLoaded() const
{
    int n = 0;
    while (n < BannerFlight::kFrames && frames_[static_cast<std::size_t>(n)]) ++n;
    return n;
}

void NitroBanner::step(float seconds)
{
    // The size is read anew on each step, so a changed screen reaches the flight; without a driver
    // it is 0 x 0.
    const core::dimension2du screen = driver_ ? driver_->getScreenSize() : core::dimension2du(0, 0);
    shown_ = flight_.update(seconds, static_cast<int>(screen.Width), static_cast<int>(screen.Height));
}

void NitroBanner::draw() const
{
    if (!shown_) return;
    // The index is used unchecked, so the flight must keep its frame below kFrames while the
    // banner shows. A frame that didn't load is skipped, and the flight goes on.
    video::ITexture* picture = frames_[static_cast<std::size_t>(flight_.frame)];
    if (picture && painter_)
        painter_->drawPicture(picture, flight_.x, flight_.y, BannerFlight::kWidth, BannerFlight::kHeight);
}

} // namespace kelvane
