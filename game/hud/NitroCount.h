#pragma once
// The nitro tank's counting without the engine: reward ticks up to a full
// tank of 30, dropped after a reward-free time unless full, the shown level
// rising towards the count and falling while the boost empties the tank, and
// the liquid composed through the tank's window.

#include <cstdint>
#include <functional>

namespace kelvane {

class NitroCount {
public:
    static constexpr unsigned kFullTicks = 30;

    // Ignored while emptying; logs each tick and plays "nitro_tick.wav".
    void addTicks(unsigned n);
    // Unless emptying: an unfilled tank loses its ticks.
    void dropTicks();
    // Once: logs, plays "nitro_boost.wav".
    void beginEmptying();
    // Advances by `dt` seconds: the emptying, the time limit and the level.
    void step(float dt);

    bool isFull() const { return ticks == kFullTicks; }
    // The gold liquid shows while full or emptying.
    bool showsFullContents() const { return emptying || isFull(); }
    // How far down the contents strip the window looks (0..range).
    int contentsOffset(int range) const;

    // Plays a sound once (nothing when empty).
    std::function<void(const char* sound)> play;

    float timeLimit = 2.5f;
    float sinceReward = 0.f;
    unsigned ticks = 0;
    float fill = 0.f;
    bool emptying = false;
};

// The liquid seen through the window, all ARGB pixels, pitches in pixels:
// each pixel keeps the colour of `source` at (x, y + offset) and takes alpha
// source alpha x mask blue / 255.
void composeLiquid(const std::uint32_t* source, int sourcePitch, const std::uint32_t* mask, int maskPitch,
                   std::uint32_t* out, int outPitch, int width, int height, int offset);

} // namespace kelvane
