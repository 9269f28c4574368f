/*
 * Steps the banner through phases told apart by `active`, `flying` and `frame`: flight in, wait at
 * frame 0, animation, flight out. The phases share one timer, so time left over from one counts
 * towards the next. Once the banner has left on the right, the next update puts it back at the
 * left.
 */
#include "game/hud/BannerFlight.h"

#include "game/core/Log.h"

namespace kelvane {

namespace {
constexpr float kFlightStep = 0.01f;
constexpr float kWait = 0.4f;
constexpr float kFrameStep = 0.05f;
constexpr int kLastFrame = 14;
} // namespace

void BannerFlight::reset(int w, int h)
{
    screenWidth = w;
    y = static_cast<int>(0.15f * static_cast<float>(h) - 70.f);
    x = -274;
}

void BannerFlight::start()
{
    if (active) return;
    active = flying = true;
    frame = 0;
    timer = 0.f;
    // On a screen 1000 pixels wide the stop range is 323 to 403. A flight step is 50 pixels there,
    // less than the range, so the banner cannot jump over it: from -274 the twelfth step lands on
    // 326.
    stopLeft = 46 * screenWidth / 100 - 137;
    stopRight = 54 * screenWidth / 100 - 137;
}

bool BannerFlight::update(float dt, int w, int h)
{
    if (!active) {
        if (x > 0) reset(w, h);
        return false;
    }
    if (flying) {
        timer += dt;
        while (timer >= kFlightStep) {
            timer -= kFlightStep;
            x += static_cast<int>(0.05f * static_cast<float>(screenWidth));
            if (stopLeft < x && x < stopRight) {
                flying = false;
                break;
            }
            if (x > screenWidth) active = false;
        }
    } else if (frame == 0) {
        timer += dt;
        if (timer >= kWait) {
            timer -= kWait;
            frame = 1;
            logPrint("Sound::playSound(nitro.ogg);\n");
            if (speak) speak();
        }
    } else {
        timer += dt;
        while (timer >= kFrameStep) {
            timer -= kFrameStep;
            if (frame < kLastFrame)
                ++frame;
            else
                break;
        }
        if (frame == kLastFrame) flying = true;
    }
    return true;
}

} // namespace kelvane
