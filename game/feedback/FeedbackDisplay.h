#pragma once
// Where the feeder's numbers and the host's other commands go. The HUD
// implements FeedbackDisplay (bars, point counter, nitro tank); the race,
// the results screen, the window and the sound listen to HostEvents. The
// composition root hands both to the feeder; with no display the feeder
// still pumps the link and counts.

#include <string>
#include <vector>

namespace kelvane {

// Left to right on the screen, the order of the boats they drive (BoatIndex).
enum class FeedbackBar { Left, Target, Right };

class FeedbackDisplay {
public:
    virtual ~FeedbackDisplay() = default;
    // Normalised 0..1; negative means "nothing arrived" and is for the bar to ignore.
    virtual void setBarThreshold(FeedbackBar bar, float threshold) = 0;
    virtual void setBarValue(FeedbackBar bar, float value) = 0;
    // Reward ticks that arrived during a running round, as nitro ticks.
    virtual void addNitroTicks(unsigned ticks) = 0;
    virtual void setPointCounter(unsigned points) = 0;
    virtual void setNitroTimeLimit(float seconds) = 0;
};

// What the host tells the game besides its numbers and the round's commands.
// A listener overrides what it acts on.
class HostEventListener {
public:
    virtual ~HostEventListener() = default;
    virtual void colourModeChanged(int /*mode*/) {}                 // 0 green, 1 blue
    virtual void resultsTitle(const std::string& /*title*/) {}      // "Results for <name>"
    virtual void windowOrder(bool /*topmost*/) {}                   // live link only
    virtual void masterVolume(float /*volume*/) {}                  // 0..1
    virtual void soundVolume(const std::string& /*sound*/, float /*volume*/) {}
    virtual void hostQuit() {}  // the host's quit command, before the game is told to quit
    // The live link came up (true) or went (false), as the frame takes the
    // news: before the message that a loss puts up freezes the course frames.
    virtual void linkChanged(bool /*up*/) {}
};

// The listeners the root connected, each told in the order it was added.
class HostEvents : public HostEventListener {
public:
    // Not owned; each stays until removed.
    void add(HostEventListener& listener) { listeners_.push_back(&listener); }
    void remove(const HostEventListener& listener);

    void colourModeChanged(int mode) override;
    void resultsTitle(const std::string& title) override;
    void windowOrder(bool topmost) override;
    void masterVolume(float volume) override;
    void soundVolume(const std::string& sound, float volume) override;
    void hostQuit() override;
    void linkChanged(bool up) override;

private:
    std::vector<HostEventListener*> listeners_;
};

// The one reading of a colour mode, for everything that shows or uses it:
// 1 is blue, any other value green.
constexpr int colourModeOf(int mode) { return mode == 1 ? 1 : 0; }

} // namespace kelvane
