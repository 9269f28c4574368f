/*
 * Turns termination signals into a flag set through a file-wide pointer, and remembers the signal
 * number for quitSignal().
 */
#include "platform/QuitSignals.h"

#include <csignal>
#include <initializer_list>

namespace kelvane {
namespace {

std::atomic<bool>* flag = nullptr;
volatile std::sig_atomic_t caught = 0;

static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores to the flag");

extern "C" void onQuitSignal(int sig)
{
    caught = sig;
    if (flag) flag->store(true);
}

} // namespace

void installQuitSignals(std::atomic<bool>& quitFlag)
{
    // Set before the handlers go in, so that an early signal finds it; the flag must outlive them.
    flag = &quitFlag;
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // the second one is not asked twice
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

int quitSignal() { return caught; }

} // namespace kelvane
