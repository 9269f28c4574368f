/*
 * Counts reward ticks, moves the shown level after them and blends the liquid's pixels for that
 * level. While the tank empties, new ticks and drops are ignored and step only drains; once the
 * level reaches zero the count is cleared and counting resumes. contentsOffset turns the level, a
 * fraction of a full tank, into a row of the contents strip.
 */
#include "game/hud/NitroCount.h"

#include "game/core/Log.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {
constexpr float kLevelRate = 0.2f;  // of a full tank per second: 5 s from empty to full
}

void NitroCount::addTicks(unsigned n)
{
    if (emptying) return;
    ticks += n;
    if (ticks <= kFullTicks) {
        logPrint("Nitro: add tick (%d/%d).\n", static_cast<int>(ticks), static_cast<int>(kFullTicks));
    } else {
        logPrint("Nitro: add tick, but already full (%d/%d).\n", static_cast<int>(ticks), static_cast<int>(kFullTicks));
        // isFull compares for equality, so the count must not stay above 30: 28 ticks plus 5 are
        // logged as 33 and kept as 30.
        ticks = kFullTicks;
    }
    if (play) play("nitro_tick.wav");
    sinceReward = 0.f;
}

void NitroCount::dropTicks()
{
    if (emptying || ticks == 0) return;
    logPrint("Nitro: Error limit empty.\n");
    ticks = 0;
}

void NitroCount::beginEmptying()
{
    if (emptying) return;
    logPrint("Nitro: Begin emptying.\n");
    emptying = true;
    if (play) play("nitro_boost.wav");
}

void NitroCount::step(float dt)
{
    if (emptying) {
        fill -= kLevelRate * dt;
        if (fill <= 0.f) {
            logPrint("Nitro: Empty done.\n");
            ticks = 0;
            fill = 0.f;
            emptying = false;
        }
        return;
    }
    // The time is tested before `dt` is added, so the ticks go on the first step that starts
    // beyond the limit.
    if (!isFull() && sinceReward > timeLimit) dropTicks();
    sinceReward += dt;
    const float target = static_cast<float>(ticks) / kFullTicks;
    // The level rises gradually but falls at once: 15 ticks give a target of 0.5, reached from
    // empty in 2.5 s, while dropped ticks put it at 0 in this step.
    if (target > fill)
        fill = std::min(target, fill + kLevelRate * dt);
    else
        fill = target;
}

int NitroCount::contentsOffset(int range) const
{
    const float f = std::trunc(static_cast<float>(range) * fill);
    // A range of 72 at level 0.5 gives row 36; a negative range gives 0.
    return std::clamp(static_cast<int>(f), 0, std::max(range, 0));
}

void composeLiquid(const std::uint32_t* source, int sourcePitch, const std::uint32_t* mask, int maskPitch,
                   std::uint32_t* out, int outPitch, int width, int height, int offset)
{
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* s = source + static_cast<std::ptrdiff_t>(y + offset) * sourcePitch;
        const std::uint32_t* m = mask + static_cast<std::ptrdiff_t>(y) * maskPitch;
        std::uint32_t* o = out + static_cast<std::ptrdiff_t>(y) * outPitch;
        for (int x = 0; x < width; ++x) {
            // The division rounds down: alpha 128 through mask 128 gives 16384 / 255 = 64, and a
            // mask of 255 keeps the source's alpha.
            const std::uint32_t alpha = (s[x] >> 24) * (m[x] & 0xFFu) / 255u;
            o[x] = (alpha << 24) | (s[x] & 0x00FFFFFFu);
        }
    }
}

} // namespace kelvane
