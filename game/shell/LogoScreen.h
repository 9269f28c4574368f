#pragma once
// The title picture shown before the first round.

#include "game/engine/PaddedTexture.h"

namespace kelvane {

class MessageScreen;

class LogoScreen {
public:
    // Drawn through `driver`, which outlives the screen; without the logo
    // picture its text fallback is a message line of `messages`.
    LogoScreen(irr::video::IVideoDriver* driver, const MessageScreen& messages);
    ~LogoScreen();
    LogoScreen(const LogoScreen&) = delete;
    LogoScreen& operator=(const LogoScreen&) = delete;

    void draw();
    bool hasPicture() const { return logo_.texture != nullptr; }
    irr::core::position2di position() const { return position_; }

private:
    irr::video::IVideoDriver* driver_;
    const MessageScreen& messages_;
    PaddedTexture logo_;
    irr::core::position2di position_;
};

} // namespace kelvane
