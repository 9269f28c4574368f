#pragma once
// The nitro banner's movement without the engine: it slides in from the
// left at 5 % of the screen width per 10 ms, stops in the middle, waits
// 0.4 s, plays frames 1 to 14 at 20 per second (with the spoken "nitro"
// at frame 1) and slides out to the right.

#include <functional>

namespace kelvane {

class BannerFlight {
public:
    static constexpr int kWidth = 376, kHeight = 140;
    static constexpr int kFrames = 15;

    BannerFlight(int screenWidth, int screenHeight) { reset(screenWidth, screenHeight); }

    // Off screen at the left, for this screen.
    void reset(int screenWidth, int screenHeight);
    // A running banner ignores it.
    void start();
    // Advances by `dt` seconds on a screen of this size; true when the
    // banner is to be drawn.
    bool update(float dt, int screenWidth, int screenHeight);

    // Plays the voice-over once (nothing when empty).
    std::function<void()> speak;

    int x = 0, y = 0;
    bool active = false;
    bool flying = false;
    int screenWidth = 0;
    int frame = 0;
    float timer = 0.f;
    int stopLeft = 0, stopRight = 0;
};

} // namespace kelvane
