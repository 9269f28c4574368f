/*
 * Writes start-up, loading and budget-step times to the log when the environment variable's value
 * begins with 1. The process age is worked out from the kernel's record of when the process
 * started, while a course's loading time is the difference of two steady clock readings. Each note
 * tests the switch itself.
 */
#include "game/shell/StartupTiming.h"

#include "game/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace kelvane {

double millisecondsSinceProcessStart()
{
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1.0;
    char buf[1024] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // Fields after the command name, which is in parentheses and may hold blanks.
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1.0;
    unsigned long long start = 0;
    // The last closing parenthesis ends field 2, so each blank after it opens the next field; the
    // loop ends at field 22, the start time in clock ticks since boot.
    int field = 2;
    for (const char* tok = p + 1; *tok && field < 22; ++tok)
        if (*tok == ' ') {
            ++field;
            if (field == 22) start = std::strtoull(tok + 1, nullptr, 10);
        }
    // This clock counts from boot, as the start field does. At 100 ticks a second a start of 5000
    // is 50 s, so a reading of 50.25 s gives 250 ms.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - static_cast<double>(start) / ticks) *
           1000.0;
}

namespace {
bool timingOn()
{
    const char* timing = std::getenv("KELVANE_TIMING");
    return timing && *timing == '1';
}
} // namespace

void noteCourseLoadTime(int course, std::chrono::steady_clock::time_point started)
{
    if (!timingOn()) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    logPrint("Timing: course %d loaded in %lld ms\n", course, static_cast<long long>(ms.count()));
}

void noteFirstFrameDrawn()
{
    static bool done = false;
    if (done) return;
    // Set even with timing off, so later frames return at once.
    done = true;
    if (timingOn()) logPrint("Timing: first frame drawn %.0f ms after start\n", millisecondsSinceProcessStart());
}

void noteBudgetStep()
{
    if (!timingOn()) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    logPrint("Timing: frame budget stepped at %lld ns\n",
             static_cast<long long>(now.tv_sec) * 1000000000LL + static_cast<long long>(now.tv_nsec));
}

} // namespace kelvane
