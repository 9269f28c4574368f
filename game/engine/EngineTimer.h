#pragma once
// The engine timer as the game switches it: on and off for the round, and
// held while a piece of work draws the scene more than once in a frame.

#include <chrono>

namespace irr {
class ITimer;
} // namespace irr

namespace kelvane {

class EngineTimer {
public:
    explicit EngineTimer(irr::ITimer* timer = nullptr) : timer_(timer) {}
    EngineTimer(const EngineTimer&) = delete;
    EngineTimer& operator=(const EngineTimer&) = delete;

    // The device's timer (none: every call does nothing). A hold under way
    // stays counted across a change.
    void attach(irr::ITimer* timer) { timer_ = timer; }
    irr::ITimer* timer() const { return timer_; }

    // The engine timer counts its stops and starts; these switch it to
    // running or stopped whatever the count was.
    void start();
    void stop();

    // Nested hold: the timer stands still during held work and then, if it
    // was running, catches up with the real time that passed.
    void hold(bool on);
    // true while a hold runs (per-frame code that must not run twice a
    // frame skips the water's extra scene passes by it).
    bool held() const { return holdDepth_ > 0; }

private:
    irr::ITimer* timer_;
    int holdDepth_ = 0;
    std::chrono::steady_clock::time_point heldSince_;
    bool wasRunning_ = false;  // when the outermost hold began
};

} // namespace kelvane
