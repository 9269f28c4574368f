#pragma once
// Anything driven by one feedback number per frame (the boats). The HUD bar
// that holds a client calls it with clamp(value / threshold, 0, 2) - 1:
// -1 at value 0, 0 at the threshold, +1 at twice the threshold or more.

namespace kelvane {

class NumberFeederClient {
public:
    virtual ~NumberFeederClient() = default;
    virtual void setFeedback(float x) = 0;
};

} // namespace kelvane
