#pragma once
// The nitro tank and the nitro banner on screen: the counting and the
// flight are NitroCount and BannerFlight; these load the pictures, compose
// the liquid into its texture and draw through the HUD's painter.

#include "game/hud/BannerFlight.h"
#include "game/hud/HUDPainter.h"
#include "game/hud/Nitro.h"
#include "game/hud/NitroCount.h"

#include <irrlicht.h>

#include <array>
#include <memory>

namespace kelvane {

class HUDBar;
class SoundCache;

class NitroTank : public INitroTank {
public:
    // Hangs at the top of the screen just left of `sideBar` (the right one).
    // Loads the pictures through `driver`; without all of them (or with
    // sizes that do not fit) it counts, drains and empties but never draws.
    // Its ticks and boost sound from `sounds` (may be null: silent).
    NitroTank(irr::video::IVideoDriver* driver, const HUDBar& sideBar, std::shared_ptr<HUDPainter> painter,
              SoundCache* sounds);
    ~NitroTank() override;
    NitroTank(const NitroTank&) = delete;
    NitroTank& operator=(const NitroTank&) = delete;

    void addTicks(unsigned ticks) override { count_.addTicks(ticks); }
    void setTimeLimit(float seconds) override { count_.timeLimit = seconds; }
    bool isFull() const override { return count_.isFull(); }
    void beginEmptying() override { count_.beginEmptying(); }
    void dropTicks() override { count_.dropTicks(); }
    void step(float seconds) override { count_.step(seconds); }
    // Composes the liquid of the count into its texture and draws the tank.
    void draw() override;

    bool ready() const { return ready_; }
    const NitroCount& count() const { return count_; }
    const irr::core::recti& area() const { return area_; }

private:
    bool prepare();
    bool compose();

    irr::video::IVideoDriver* driver_;
    std::shared_ptr<HUDPainter> painter_;
    NitroCount count_;
    bool ready_ = false;
    irr::core::recti area_;
    irr::video::ITexture* back_ = nullptr;   // the driver's cache holds these three
    irr::video::ITexture* front_ = nullptr;
    irr::video::ITexture* rendered_ = nullptr;
    irr::video::IImage* mask_ = nullptr;     // owned, A8R8G8B8
    irr::video::IImage* contents_ = nullptr;
    irr::video::IImage* contentsFull_ = nullptr;
};

class NitroBanner : public INitroBanner {
public:
    // Loads "hud/nitro1.png" to "hud/nitro15.png" until one is missing; the
    // spoken "nitro" from `sounds` (may be null: silent).
    NitroBanner(irr::video::IVideoDriver* driver, std::shared_ptr<HUDPainter> painter, SoundCache* sounds);

    void start() override { flight_.start(); }
    void step(float seconds) override;
    void draw() const override;

    const BannerFlight& flight() const { return flight_; }
    int framesLoaded() const;

private:
    irr::video::IVideoDriver* driver_;
    std::shared_ptr<HUDPainter> painter_;
    BannerFlight flight_;
    bool shown_ = false;  // the last step left the banner on screen
    std::array<irr::video::ITexture*, BannerFlight::kFrames> frames_{};  // the driver's cache holds them
};

} // namespace kelvane
