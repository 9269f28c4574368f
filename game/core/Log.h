#pragma once
// The game's log, "log.txt" in the working directory unless start-up puts
// it elsewhere, new at each run.

namespace kelvane {

// printf-style; the caller supplies the line end. Flushed after each call.
void logPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the log goes ("log.txt" until told); takes effect at the next
// message when the log is not open yet, as at start-up.
void setLogFile(const char* path);

// Tests point the log somewhere else or start it afresh.
void resetLogForTests(const char* path);

} // namespace kelvane
