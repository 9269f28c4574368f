#pragma once
// The title picture shown before the first round.

#include "game/engine/PaddedTexture.h"

namespace kelvane {

class MessageScreen;

class LogoScreen {
public:
    // Without the logo picture its text fallback is a message line of `messages`.
    explicit LogoScreen(const MessageScreen& messages);
    ~LogoScreen();
    LogoScreen(const LogoScreen&) = delete;
    LogoScreen& operator=(const LogoScreen&) = delete;

    void draw();
    bool hasPicture() const { return logo_.texture != nullptr; }
    irr::core::position2di position() const { return position_; }

private:
    const MessageScreen& messages_;
    PaddedTexture logo_;
    irr::core::position2di position_;
};

} // namespace kelvane
