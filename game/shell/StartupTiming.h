#pragma once
// With KELVANE_TIMING=1 in the environment the game logs how long after the
// process started its first frame was drawn and how long each course took
// to load, and when the frame budget stepped (for the benchmarks).

#include <chrono>

namespace kelvane {

// Milliseconds since the process started (10 ms resolution of the kernel's clock ticks).
double millisecondsSinceProcessStart();
void noteFirstFrameDrawn();
// Logs how long a course took from loadCourse to the loader thread's end.
void noteCourseLoadTime(int course, std::chrono::steady_clock::time_point started);
// Logs the monotonic clock's time of a step of the frame budget, so that a
// benchmark can find the frames around it among its swap times.
void noteBudgetStep();

} // namespace kelvane
