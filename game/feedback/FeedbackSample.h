#pragma once
// One channel quantity as it travels from the host to a frame: the newest
// value not yet taken, and the last value taken (-1: nothing arrived yet).

#include <cstdint>

namespace kelvane {

struct FeedbackSample {
    float value = 0.f;        // pending value
    std::uint32_t count = 0;  // nonzero while `value` has not been taken
    float last = -1.f;        // last value taken; -1 before anything arrived

    // A newer message replaces one that was not taken yet.
    void put(float v)
    {
        value = v;
        count = 1;
    }

    // The most recent value since the previous take, or the previous one again.
    float take()
    {
        if (count) {
            last = value / static_cast<float>(count);
            value = 0.f;
            count = 0;
        }
        return last;
    }
};

} // namespace kelvane
