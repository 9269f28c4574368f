#pragma once
// The UDP socket of the OSC bridge. liblo decodes each datagram (a message
// or a bundle of them); this class owns the socket so that it can bind to
// the address asked for and take a flood without dropping what it can hold.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tools/hostsim/OscBridge.h"

namespace kelvane::hostsim {

struct OscCounts {
    std::size_t messages = 0;   // every message, whatever became of it
    std::size_t unknown = 0;
    std::size_t malformed = 0;  // undecodable datagrams and messages with wrong arguments
};

class OscSocket {
public:
    // What happens to each message understood.
    using Sink = std::function<void(const OscTranslation&)>;
    // A line for the operator about a message refused.
    using Report = std::function<void(const std::string&)>;

    OscSocket() = default;
    ~OscSocket();
    OscSocket(const OscSocket&) = delete;
    OscSocket& operator=(const OscSocket&) = delete;

    // Binds to "HOST:PORT" (PORT 0 picks one). False, with the reason, when it cannot.
    bool open(const std::string& address, std::string& error);
    unsigned short port() const { return port_; }

    // Reads what has arrived, waiting up to `timeoutMs` for the first
    // datagram and reading at most `budget` of them.
    void receive(int timeoutMs, std::size_t budget, const Sink& sink, const Report& report);

    // One datagram; public for tests.
    void handleDatagram(const std::uint8_t* data, std::size_t size, const Sink& sink, const Report& report);

    const OscCounts& counts() const { return counts_; }

private:
    void handleMessage(const std::uint8_t* data, std::size_t size, const Sink& sink, const Report& report);
    void refuse(std::size_t& counter, const std::string& what, const Report& report);

    int fd_ = -1;
    unsigned short port_ = 0;
    OscCounts counts_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(65536);
    std::vector<std::uint8_t> message_;
};

} // namespace kelvane::hostsim
