#pragma once
// Where the operator page listens and what it asks of its clients.

#include <chrono>
#include <cstddef>
#include <string>

namespace kelvane {

struct OperatorConfig {
    unsigned port = 0;               // 0 here: any free port (the game's setting 0 means no server at all)
    std::string bind = "127.0.0.1";
    std::string token;               // required on every request when not empty

    // Bounds: threads, queued connections, time and bytes per request.
    int workers = 4;
    std::size_t queuedConnections = 64;
    std::chrono::milliseconds readTimeout{2000};
    std::chrono::milliseconds writeTimeout{2000};
    std::chrono::milliseconds keepAlive{2000};
    std::chrono::milliseconds requestDeadline{5000}; // the whole request head must have come by then
    std::size_t maxRequestHead = 16 * 1024;          // request line and headers: 431 beyond
    std::size_t maxRequestBody = 1024;               // 413 beyond; no path reads a body
    int requestsPerConnection = 100;

    int frameWidth = 480;
    int jpegQuality = 75;
};

// 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackAddress(const std::string& address);

// Empty when the server may start so; otherwise why not.
std::string configProblem(const OperatorConfig& config);

} // namespace kelvane
