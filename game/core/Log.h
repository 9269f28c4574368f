#pragma once
// The game's log, "log.txt" in the working directory, new at each run.

namespace kelvane {

// printf-style; the caller supplies the line end. Flushed after each call.
void logPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests point the log somewhere else or start it afresh.
void resetLogForTests(const char* path);

} // namespace kelvane
