#pragma once
// Where the feeder's numbers and the host's other commands go. The HUD
// implements FeedbackDisplay (bars, point counter, nitro tank); the race,
// the results screen, the window and the sound fill in HostEvents. Both are
// process-wide and optional: with no display the feeder still pumps the link
// and counts, and an empty HostEvents entry does nothing.

#include <functional>
#include <string>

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

// nullptr until the HUD exists (and after it is gone).
void setFeedbackDisplay(FeedbackDisplay* display);
FeedbackDisplay* feedbackDisplay();

struct HostEvents {
    std::function<void(int mode)> colourModeChanged;          // 0 green, 1 blue
    std::function<void(const std::string& title)> resultsTitle;  // "Results for <name>"
    std::function<void(bool topmost)> windowOrder;            // live link only
    // Volumes 0..1; by default the sound cache's own setters.
    std::function<void(float volume)> masterVolume;
    std::function<void(const std::string& sound, float volume)> soundVolume;
    std::function<void()> hostQuit;  // the host's quit command, before the game is told to quit
    // The live link came up (true) or went (false), as the frame takes the
    // news: before the message that a loss puts up freezes the course frames.
    std::function<void(bool up)> linkChanged;
};

HostEvents& hostEvents();

// The target colour: 0 green (initial), 1 blue. It chooses the host channel
// that drives the trainee's boat. Only a change tells colourModeChanged.
int colourMode();
void setColourMode(int mode);

// The one reading of a colour mode, for everything that shows or uses it:
// 1 is blue, any other value green.
constexpr int colourModeOf(int mode) { return mode == 1 ? 1 : 0; }

} // namespace kelvane
