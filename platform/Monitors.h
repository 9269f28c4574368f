#pragma once
// The monitors of an X display: XRandR's monitor list, or Xinerama's heads
// where those name more (a display of several X screens joined by Xinerama
// shows one monitor to XRandR), or else the whole screen.

#include "platform/WindowPlacement.h"

#include <vector>

namespace kelvane {

// `display` is an X11 Display*. The first Xinerama head counts as primary.
std::vector<Monitor> listMonitors(void* display);

} // namespace kelvane
