#pragma once
// What the main loop and the keys ask of the host link. The feedback
// library's feeder implements it; a game without a link uses the defaults.

#include "game/feedback/NumberFeeder.h"

namespace kelvane {

class HostLink {
public:
    virtual ~HostLink() = default;
    // Where the link hands its numbers, the host's round commands and its
    // other news; the root connects them once they exist.
    virtual void setOutputs(const FeederOutputs& /*outputs*/) {}
    // `racing`: a round runs as the frame begins.
    virtual void tick(float /*seconds*/, bool /*racing*/) {}
    // Right before the bars' step: the values that came since `tick`.
    virtual void takeNewestValues() {}
    virtual void service() {}             // every frame, fed or not: the link's news
    virtual void gameReady() {}           // after the first course load
    virtual void goodbye() {}             // at the end of the run
    virtual bool connected() const { return true; }
    virtual void connect() {}             // the C key
    virtual void playDemo(int /*digit*/) {}  // the digit keys
    virtual bool playingBack() const { return false; }
    // The numbers behind the link, for the session record (none without a feeder).
    virtual NumberFeeder* feeder() { return nullptr; }
};

} // namespace kelvane
