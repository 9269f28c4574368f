#pragma once
// What an EWMH window manager on the display says of itself and of the
// frames it puts around windows.

#include "platform/WindowPlacement.h"

struct _XDisplay;

namespace kelvane {

// A manager runs: it names its check window on the root, and that window
// names itself.
bool hasStackingWindowManager(_XDisplay* d);

// The manager lists the atom `name` in _NET_SUPPORTED.
bool windowManagerSupports(_XDisplay* d, const char* name);

// The frame the manager will put around `window`, asked before the window is
// shown; false without a manager that answers such a request in time.
bool askFrameExtents(_XDisplay* d, unsigned long window, FrameExtents& out);

} // namespace kelvane
