#pragma once
// SIGTERM, SIGINT and SIGHUP (a session script, a service manager, Ctrl+C,
// a closed terminal) end the game as Escape does: the handler only sets the
// quit flag that the main loop and the course loader read. A second signal
// of the same kind ends the process at once.

#include <atomic>

namespace kelvane {

// Install before anything (SDL's audio start-up) installs handlers of its own.
void installQuitSignals(std::atomic<bool>& quitFlag);
// The signal that asked to quit; 0 when none did.
int quitSignal();

} // namespace kelvane
