#pragma once
// cpp-httplib's server with the bounds the game needs: a fixed pool of
// threads behind a bounded queue (a flood waits in the kernel's backlog, it
// does not grow threads or memory), and each connection read through a
// stream that allows one request head a deadline and a number of bytes, so
// a slow or endless client costs a thread for seconds, never for ever.
// Parsing stays the library's: this only decides how much it may read.

#include <httplib.h>

#include <cstddef>
#include <mutex>
#include <set>

#include "game/operator/OperatorConfig.h"

namespace kelvane {

class GuardedHttpServer : public httplib::Server {
public:
    explicit GuardedHttpServer(const OperatorConfig& config);

    // Bind, then a backlog deeper than the library's own.
    bool bindTo(const std::string& host, unsigned port, unsigned& boundPort);
    // Closes the listening socket and every open connection, so stop never waits on a client.
    void shutdownAll();

    // Set by the request's handler: the connection ends after this response.
    static void closeAfterResponse();

private:
    bool process_and_close_socket(socket_t sock) override;

    OperatorConfig config_;
    std::mutex socketsMutex_;
    std::set<socket_t> sockets_;
    bool stopping_ = false; // under socketsMutex_
    class BoundedPool* pool_ = nullptr;
};

} // namespace kelvane
