#pragma once
// The host link library: one link object per connection, the operations the
// game calls (connect, poll for messages, receive one, build and send one,
// modem lines, disconnect), a "link is up" query, and the host's side
// (listen, accept, send floats). Non-blocking throughout except connect,
// which waits at most a few seconds. Links exchange heartbeats from a
// thread of their own, so a peer that vanishes without closing shows as
// down within kSilenceTimeoutMs of its last byte, once the peer has shown
// that it sends heartbeats at all (a heartbeat or a hello on that link: an
// older peer without them is quiet between messages by design, and on TCP
// the connection's own end and keepalive still find it gone); nothing of
// this reaches the caller's messages. Each side says hello when it opens a
// link.
//
// The game's own end runs on LinkSession (an I/O thread that reconnects);
// this interface is the host's end and the tools'.
//
// Frames on the wire: FrameCodec.h and docs/host-link.md.

#include <cstddef>
#include <cstdint>

namespace kelvane {

struct CommLink;
struct CommListener;

// CommConnect flags. kCommFramed must be set; kCommLocalPeer marks a peer on
// this computer, which answers at once or not at all (short connect timeout).
constexpr unsigned kCommFramed = 1;
constexpr unsigned kCommLocalPeer = 16;
// CommSetOptions bits: send each frame at once (no Nagle batching).
constexpr unsigned kCommOptionNoDelay = 1;

constexpr int kHeartbeatIntervalMs = 500;
constexpr int kSilenceTimeoutMs = 2000;
constexpr int kLocalConnectTimeoutMs = 500;
constexpr int kRemoteConnectTimeoutMs = 3000;

CommLink* CommObject();
void CommObjectFree(CommLink* link);

// kind "serial": address is "COM<n>" (mapped by comPortDevicePath) or a
// device path; param is the baud rate. kind "ethernet": address is a host
// name or address, param the TCP port. 0 on success.
int CommConnect(CommLink* link, const char* kind, const char* address, unsigned param, unsigned flags);
// Legacy frames (code and one byte) for what this link sends. Serial links.
int CommSetLegacy(CommLink* link, int legacy, int reserved);
int CommCommDTR(CommLink* link, int on);  // 0 when the line was set
int CommCommRTS(CommLink* link, int on);
void CommSetOptions(CommLink* link, unsigned options);

// Reads what has arrived; nonzero while a whole message is waiting.
// timeoutMs < 0 does not wait; otherwise waits up to that long for one.
int CommMessageCheck(CommLink* link, int timeoutMs);
// Copies the next message into `buffer` as code, count, 0, 0, payload and
// returns the bytes written; 0 when none is waiting or it does not fit.
int CommReceiveMessage(CommLink* link, int timeoutMs, void* buffer, int size);
// Puts a two-byte message (code, value) into `buffer`; returns 2, or 0 when it does not fit.
int CommBuildMessage(CommLink* link, void* buffer, int size, int code, int value, int, int);
// Sends a message built by CommBuildMessage. 0 when it was queued.
int CommSendMessage(CommLink* link, const void* buffer, int reserved);
int CommDisconnect(CommLink* link);

// Replaces the status word: true while the connection stands (and while
// messages that arrived before it fell are still waiting to be read).
bool CommLinkUp(const CommLink* link);

// Host side. Sends code, count and payload (little-endian 32-bit words).
int CommSendFrame(CommLink* link, std::uint8_t code, std::uint8_t count, const void* payload,
                  std::size_t payloadBytes);
// Plain float message: count = n floats.
int CommSendFloats(CommLink* link, std::uint8_t code, const float* floats, int n);
// Bytes exactly as given, not framed: for testing how a receiver copes with garbage.
int CommSendRaw(CommLink* link, const void* bytes, std::size_t size);

// Listens on host:port (port 0 picks a free one). nullptr on failure.
CommListener* CommListen(const char* host, std::uint16_t port);
std::uint16_t CommListenerPort(const CommListener* listener);
// Waits up to timeoutMs for a peer and attaches it to `link` (which must
// not be connected). 0 on success.
int CommAccept(CommListener* listener, CommLink* link, int timeoutMs);
void CommListenerFree(CommListener* listener);

// Counters for tests and benchmarks.
struct CommStats {
    std::uint64_t bytesIn = 0;
    std::uint64_t messagesIn = 0;
    std::uint64_t heartbeatsIn = 0;
    std::uint64_t hellosIn = 0;
    std::uint64_t bytesSkipped = 0;  // garbage and bad frames
    std::uint64_t framesRejected = 0;
};
CommStats CommGetStats(const CommLink* link);

} // namespace kelvane
