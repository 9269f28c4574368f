/*
 * Does the work the HUD's bars share: fetching three pictures, turning a smoothed reading into a
 * number for the attached client, and painting a frame of tiles and markers. A bar loads its
 * pictures first, because pictureSizes dereferences all three. Feeding the client doesn't depend
 * on the pictures, so a bar that can't be drawn still drives its boat.
 */
#include "game/hud/HUDBar.h"

#include "game/feedback/NumberFeederClient.h"

namespace kelvane {

HUDBar::HUDBar(hud::BarKind kind, const HUDResources& resources) : resources_(resources), reading_(kind) {}

irr::core::recti HUDBar::getRect() const { return {rect_.left, rect_.top, rect_.right, rect_.bottom}; }

void HUDBar::loadPictures(const std::string& colour, const std::array<const char*, 3>& suffixes)
{
    picturesOk_ = true;
    // The loop goes on after a miss, so every slot is overwritten and none keeps a picture of the
    // previous colour.
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        const std::string name = "hud/" + colour + suffixes[i];
        pictures_[i] = resources_.texture ? resources_.texture(name.c_str()) : nullptr;
        // A picture without a size would tile forever; it counts as missing.
        const bool usable = pictures_[i] && pictures_[i]->getOriginalSize().Width > 0 &&
                            pictures_[i]->getOriginalSize().Height > 0;
        if (!usable) picturesOk_ = false;
    }
}

hud::BarPictures HUDBar::pictureSizes() const
{
    auto size = [this](hud::Piece piece) {
        const irr::core::dimension2du s = picture(piece)->getOriginalSize();
        return hud::PictureSize{static_cast<int>(s.Width), static_cast<int>(s.Height)};
    };
    return {size(hud::Piece::First), size(hud::Piece::Middle), size(hud::Piece::Last)};
}

float HUDBar::stepReading(float seconds)
{
    // Each call advances the smoothing by `seconds`, with or without a client, so a second call in
    // one frame would move the bar twice.
    const float ratio = reading_.step(seconds);
    if (client_) client_->setFeedback(hud::clientNumber(ratio));
    return ratio;
}

void HUDBar::draw(const hud::BarFrame& frame)
{
    HUDPainter* painter = resources_.painter.get();
    if (!painter) return;
    // Tiles go first so that the markers lie on top of them.
    for (const hud::Tile& tile : frame.tiles)
        painter->drawPicture(picture(tile.piece), tile.x, tile.y, tile.width, tile.height);
    for (const hud::Marker& marker : frame.markers) {
        if (marker.warning)
            painter->drawGradient(marker.rect, irr::video::SColor(255, 255, 0, 0), irr::video::SColor(255, 150, 0, 0));
        else
            painter->drawGradient(marker.rect, irr::video::SColor(255, 75, 75, 75), irr::video::SColor(255, 0, 0, 0));
    }
}

} // namespace kelvane
