#include "feedback/FeedbackDisplay.h"

namespace kelvane {
namespace {
FeedbackDisplay* display = nullptr;
int mode = 0;
} // namespace

void setFeedbackDisplay(FeedbackDisplay* d) { display = d; }
FeedbackDisplay* feedbackDisplay() { return display; }

HostEvents& hostEvents()
{
    static HostEvents events;
    return events;
}

int colourMode() { return mode; }

void setColourMode(int m)
{
    // Only a change reloads textures and pictures; any non-zero mode is blue.
    const int next = m != 0 ? 1 : 0;
    if (next == mode) return;
    mode = next;
    if (hostEvents().colourModeChanged) hostEvents().colourModeChanged(next);
}

} // namespace kelvane
