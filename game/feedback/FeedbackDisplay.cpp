/*
 * Holds the process-wide display pointer, event callbacks and target colour; a new colour is
 * stored before its callback runs, so a callback that reads colourMode() already sees it.
 */
#include "game/feedback/FeedbackDisplay.h"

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
    // Only a change reloads textures and pictures.
    const int next = colourModeOf(m);
    if (next == mode) return;
    mode = next;
    if (hostEvents().colourModeChanged) hostEvents().colourModeChanged(next);
}

} // namespace kelvane
