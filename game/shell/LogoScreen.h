#pragma once
// The title picture shown before the first round.

#include "game/engine/PaddedTexture.h"

namespace kelvane {

class LogoScreen {
public:
    // Drawn through `driver`, which outlives the screen.
    explicit LogoScreen(irr::video::IVideoDriver* driver);
    ~LogoScreen();
    LogoScreen(const LogoScreen&) = delete;
    LogoScreen& operator=(const LogoScreen&) = delete;

    void draw();
    bool hasPicture() const { return logo_.texture != nullptr; }
    irr::core::position2di position() const { return position_; }

private:
    irr::video::IVideoDriver* driver_;
    PaddedTexture logo_;
    irr::core::position2di position_;
};

} // namespace kelvane
