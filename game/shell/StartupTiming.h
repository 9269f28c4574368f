#pragma once
// With KELVANE_TIMING=1 in the environment the game logs how long after the
// process started its first frame was drawn (for the start-up benchmark).

namespace kelvane {

// Milliseconds since the process started (10 ms resolution of the kernel's clock ticks).
double millisecondsSinceProcessStart();
void noteFirstFrameDrawn();

} // namespace kelvane
