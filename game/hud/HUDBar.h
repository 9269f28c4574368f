#pragma once
// One feedback bar: it shows a value against its threshold and hands the
// ratio of the two to its client (a boat) every frame. The side bars and
// the target bar differ in shape, in which side of the threshold is wrong
// and in whether they can change colour.

#include "game/hud/BarGeometry.h"
#include "game/hud/HUDPainter.h"

#include <irrlicht.h>

#include <array>
#include <string>

namespace kelvane {

class NumberFeederClient;

class HUDBar {
public:
    // `resources` is the owner's and outlives the bar.
    HUDBar(hud::BarKind kind, const HUDResources& resources);
    virtual ~HUDBar() = default;
    HUDBar(const HUDBar&) = delete;
    HUDBar& operator=(const HUDBar&) = delete;

    // Smooths and feeds the client; draws only with all its pictures.
    virtual void update(float seconds) = 0;
    virtual void layout() = 0;
    // Only the target bar has a choice of colour.
    virtual void setColour(int /*flag*/) {}
    virtual void setValue(float value) { reading_.setValue(value); }
    virtual void setThreshold(float threshold) { reading_.setThreshold(threshold); }
    virtual irr::core::recti getRect() const;
    // Not owned; nullptr detaches.
    virtual void setClient(NumberFeederClient* client) { client_ = client; }

    bool picturesOk() const { return picturesOk_; }
    const hud::PixelRect& rect() const { return rect_; }
    const hud::BarReading& reading() const { return reading_; }
    NumberFeederClient* client() const { return client_; }
    irr::video::ITexture* picture(hud::Piece piece) const { return pictures_[static_cast<int>(piece)]; }

protected:
    // Fetches "hud/<colour><suffix>" for the three pieces; all three must
    // exist and have a size for the bar to be drawn.
    void loadPictures(const std::string& colour, const std::array<const char*, 3>& suffixes);
    hud::BarPictures pictureSizes() const;
    // The shared per-frame step: smoothing, client, drawing `frame`.
    float stepReading(float seconds);
    void draw(const hud::BarFrame& frame);

    const HUDResources& resources_;
    hud::BarReading reading_;
    hud::PixelRect rect_;
    bool picturesOk_ = false;
    std::array<irr::video::ITexture*, 3> pictures_{};
    hud::BarFrame frame_;

private:
    NumberFeederClient* client_ = nullptr;
};

} // namespace kelvane
