#pragma once
// The nitro tank and its banner belong to the HUD, which steps and draws
// them before the bars every frame and forwards the race's calls to them.
// The race supplies the objects; without them the HUD forwards to nothing.

namespace kelvane {

class INitroTank {
public:
    virtual ~INitroTank() = default;
    virtual void addTicks(unsigned ticks) = 0;
    virtual void setTimeLimit(float seconds) = 0;
    virtual bool isFull() const = 0;
    // A ramp was placed: the boost uses the tank up.
    virtual void beginEmptying() = 0;
    // A new course starts with an empty tank.
    virtual void dropTicks() = 0;
    // Counts down and drains by `seconds`.
    virtual void step(float seconds) = 0;
    virtual void draw() = 0;
};

class INitroBanner {
public:
    virtual ~INitroBanner() = default;
    // A running banner ignores this.
    virtual void start() = 0;
    virtual void step(float seconds) = 0;
    virtual void draw() const = 0;
};

} // namespace kelvane
