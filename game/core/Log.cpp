/*
 * Writes printf-style messages to one log file, opened only when the first message comes; opening
 * empties what was there and puts a dated start line first.
 */
#include "game/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

namespace kelvane {
namespace {

std::FILE* logFile = nullptr;
bool openFailed = false;
std::string logPath = "log.txt";

} // namespace

void logPrint(const char* format, ...)
{
    if (!logFile) {
        // A failed open is remembered, so later messages return here without trying the disk
        // again.
        if (openFailed) return;
        logFile = std::fopen(logPath.c_str(), "w");
        if (!logFile) {
            openFailed = true;
            return;
        }
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::fprintf(logFile, "\n========= START @ %04d-%02d-%02d %02d:%02d:%02d =========\n",
                     local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec);
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(logFile, format, args);
    va_end(args);
    // A null stream flushes every open output stream, not the log's alone.
    std::fflush(nullptr);
}

void setLogFile(const char* path)
{
    // Once the file is open, a new path is ignored.
    if (!logFile) logPath = path;
}

void resetLogForTests(const char* path)
{
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
    openFailed = false;
    logPath = path;
}

} // namespace kelvane
