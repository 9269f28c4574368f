/*
 * Runs cpp-httplib's request handling inside its own connection loop, with limits on time, size
 * and threads. Accepted sockets pass through a bounded queue to worker threads; each worker wraps
 * its socket in a stream that enforces a byte budget and a deadline per request, and serves
 * requests until a limit, an error or a waiting connection ends the loop. A thread-local request
 * state lets the stream and the handlers tell the loop to close. Shutdown wakes the workers by
 * shutting down their registered sockets.
 */
#include "game/operator/GuardedHttpServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

namespace kelvane {
namespace {

using Clock = std::chrono::steady_clock;

// The state of the request being answered on this thread.
struct RequestState {
    // Read by the connection loop once the response is out.
    bool closeAfter = false;
    // Set when a read finds the budget spent; the error handler then turns the response into a
    // 431.
    bool headTooLarge = false;
};
// Points at a local of the connection loop and is null between requests, hence the checks before
// each use.
thread_local RequestState* tCurrent = nullptr;

int millisecondsUntil(Clock::time_point deadline, std::chrono::milliseconds cap)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A passed deadline gives 0, so poll returns at once; a negative number would make it wait
    // without end. With 8000 ms left and a cap of 5000, the result is 5000.
    return static_cast<int>(std::max<long long>(0, std::min(left, cap).count()));
}

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        // Hang-up and error count as ready, so that the following recv or send reports what
        // happened.
        return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
    }
}

// A socket stream with its own read buffer. Bytes received beyond one request stay in the buffer
// for the next, while budget and deadline start anew with beginRequest.
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(int fd, const OperatorConfig& config) : fd_(fd), config_(config) {}

    void beginRequest()
    {
        // The buffer is deliberately left alone: it may already hold the start of the next
        // request, which counts against the new budget when read.
        used_ = 0;
        overflow_ = false;
        deadline_ = Clock::now() + config_.requestDeadline;
    }
    bool overflowed() const { return overflow_; }
    bool wroteAnything() const { return wrote_; }
    void resetWrote() { wrote_ = false; }
    bool hasBuffered() const { return begin_ < end_; }

    bool is_readable() const override
    {
        // Buffered bytes are checked first because poll only knows about those still in the
        // socket.
        return hasBuffered() || waitFor(fd_, POLLIN, millisecondsUntil(deadline_, config_.readTimeout));
    }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, static_cast<int>(config_.writeTimeout.count())); }

    ssize_t read(char* ptr, size_t size) override
    {
        const std::size_t budget = config_.maxRequestHead + config_.maxRequestBody;
        // Head and body share one budget. With 1000 bytes of it left, a read of 4096 gets at most
        // 1000, and the read after that fails and marks the overflow.
        if (used_ >= budget) {
            overflow_ = true;
            if (tCurrent) tCurrent->headTooLarge = true;
            return -1;
        }
        size = std::min(size, budget - used_);
        if (!hasBuffered()) {
            // The deadline covers the whole request, so a client sending a byte at a time cannot
            // extend it; the read timeout only limits each single wait.
            if (!waitFor(fd_, POLLIN, millisecondsUntil(deadline_, config_.readTimeout))) return -1;
            ssize_t n;
            do n = ::recv(fd_, buffer_, sizeof buffer_, 0);
            while (n < 0 && errno == EINTR);
            // Zero, the peer's orderly close, and errors go to the caller unchanged.
            if (n <= 0) return n;
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
        }
        const std::size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_ + begin_, n);
        begin_ += n;
        used_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        std::size_t sent = 0;
        while (sent < size) {
            if (!waitFor(fd_, POLLOUT, static_cast<int>(config_.writeTimeout.count()))) return sent ? static_cast<ssize_t>(sent) : -1;
            // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would
            // by default end the whole process.
            const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return sent ? static_cast<ssize_t>(sent) : -1;
            sent += static_cast<std::size_t>(n);
        }
        wrote_ = true;
        return static_cast<ssize_t>(sent);
    }
    using httplib::Stream::write;

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    void address(bool peer, std::string& ip, int& port) const
    {
        sockaddr_storage sa{};
        socklen_t len = sizeof sa;
        const int r = peer ? ::getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len)
                           : ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
        char host[64] = "";
        // Kept, along with an empty address, when the lookup fails or the family is neither IPv4
        // nor IPv6.
        port = -1;
        if (r == 0 && sa.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&sa);
            inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
            port = ntohs(in->sin_port);
        } else if (r == 0 && sa.ss_family == AF_INET6) {
            const auto* in = reinterpret_cast<const sockaddr_in6*>(&sa);
            inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
            port = ntohs(in->sin6_port);
        }
        ip = host;
    }

    int fd_;
    // A reference, so the configuration must outlive the stream.
    const OperatorConfig& config_;
    // Already expired at construction: until beginRequest is called, reads do not wait.
    Clock::time_point deadline_ = Clock::now();
    std::size_t used_ = 0;
    bool overflow_ = false;
    bool wrote_ = false;
    char buffer_[4096];
    // The unread bytes are buffer_[begin_, end_).
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

} // namespace

// A fixed number of threads; the accepting thread waits while the queue is full.
class BoundedPool : public httplib::TaskQueue {
public:
    BoundedPool(int threads, std::size_t capacity) : capacity_(std::max<std::size_t>(1, capacity))
    {
        // Threads start in the body, when the mutex and conditions declared after them exist,
        // because run uses those at once. At least one thread is made.
        for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { run(); });
    }

    void enqueue(std::function<void()> fn) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Shutdown also ends this wait; otherwise a full queue could hold the caller after the
        // workers have gone.
        roomFree_.wait(lock, [&] { return jobs_.size() < capacity_ || shutdown_; });
        jobs_.push_back(std::move(fn));
        work_.notify_one();
    }

    void shutdown() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the lock so that a worker between testing its condition and going to sleep
            // cannot miss it.
            shutdown_ = true;
        }
        work_.notify_all();
        roomFree_.notify_all();
        // Jobs already queued still run before the workers leave, so this can last as long as they
        // do.
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

    bool othersWaiting()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return !jobs_.empty();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_.wait(lock, [&] { return !jobs_.empty() || shutdown_; });
                // Woken with nothing queued means shutdown; as long as jobs remain they are taken
                // first.
                if (jobs_.empty()) return;
                fn = std::move(jobs_.front());
                jobs_.pop_front();
            }
            roomFree_.notify_one();
            // Runs outside the lock, so other workers and the accepting thread can use the queue
            // meanwhile.
            fn();
        }
    }

    std::size_t capacity_;
    std::vector<std::thread> threads_;
    std::deque<std::function<void()>> jobs_;
    bool shutdown_ = false;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable roomFree_;
};

GuardedHttpServer::GuardedHttpServer(const OperatorConfig& config) : config_(config)
{
    new_task_queue = [this] {
        // The library takes ownership of the queue and deletes it; pool_ only borrows it so that
        // connections can ask whether others wait.
        pool_ = new BoundedPool(config_.workers, config_.queuedConnections);
        return pool_;
    };
    // Whole seconds only, so 1500 ms becomes 1 here; GuardedStream waits by the configured
    // milliseconds.
    set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(config_.readTimeout).count());
    set_write_timeout(std::chrono::duration_cast<std::chrono::seconds>(config_.writeTimeout).count());
    set_payload_max_length(config_.maxRequestBody);
    // The library's default adds SO_REUSEPORT, with which a second game on this
    // computer would bind the same port and take half the requests.
    set_socket_options([](socket_t sock) {
        // SO_REUSEADDR lets a restarted game bind its port while old connections are still in
        // TIME_WAIT.
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // A response of ours that says 400 because the head ran past its budget says 431 instead.
    set_error_handler(HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // After an error the client is not worth another request on this connection:
        // one that sends garbage would otherwise keep the thread, a fresh budget each time.
        if (tCurrent) tCurrent->closeAfter = true;
        if (tCurrent && tCurrent->headTooLarge) {
            res.status = 431;
            res.set_content("431 Request Header Fields Too Large\n", "text/plain; charset=utf-8");
            tCurrent->closeAfter = true;
            return HandlerResponse::Handled;
        }
        return HandlerResponse::Unhandled;
    }));
}

void GuardedHttpServer::closeAfterResponse()
{
    // Works only on the thread that is answering a request; elsewhere the pointer is null and the
    // call does nothing.
    if (tCurrent) tCurrent->closeAfter = true;
}

bool GuardedHttpServer::bindTo(const std::string& host, unsigned port, unsigned& boundPort)
{
    // Port 0 lets the system pick a free one. The port is reported through boundPort, which stays
    // untouched on failure.
    if (port == 0) {
        const int p = bind_to_any_port(host);
        if (p <= 0) return false;
        boundPort = static_cast<unsigned>(p);
    } else {
        if (!bind_to_port(host, static_cast<int>(port))) return false;
        boundPort = port;
    }
    ::listen(svr_sock_, 128);
    return true;
}

void GuardedHttpServer::shutdownAll()
{
    {
        std::lock_guard<std::mutex> lock(socketsMutex_);
        // Flag and socket set change under one lock: a connection is either registered and shut
        // down here, or sees the flag and serves nothing.
        stopping_ = true;
        // Only shut down, not closed: this wakes a blocked worker, while the descriptor stays with
        // that worker, which closes it.
        for (socket_t s : sockets_) ::shutdown(s, SHUT_RDWR);
    }
    // Called after releasing the lock, which workers need to unregister their sockets.
    stop();
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    bool stopping;
    {
        std::lock_guard<std::mutex> lock(socketsMutex_);
        stopping = stopping_;
        if (!stopping) sockets_.insert(sock);
    }
    GuardedStream stream(sock, config_);
    bool ok = false;
    for (int served = 0; !stopping && served < config_.requestsPerConnection; ++served) {
        // Wait for the next request; give the thread up early to connections that queue for it.
        if (served > 0 && !stream.hasBuffered()) {
            const auto until = Clock::now() + config_.keepAlive;
            bool readable = false;
            // Waits in slices of at most 5 ms, so an idle connection soon notices others in the
            // queue and gives up its thread.
            while (!readable && Clock::now() < until && !(pool_ && pool_->othersWaiting()))
                readable = waitFor(sock, POLLIN, std::min(5, millisecondsUntil(until, config_.keepAlive)));
            if (!readable) break;
        }
        RequestState state;
        tCurrent = &state;
        stream.beginRequest();
        stream.resetWrote();
        // Decided before the request is processed so that the library can announce the close in
        // its response. With a limit of 100, the request at served = 99 is the last.
        const bool last = served + 1 >= config_.requestsPerConnection || (pool_ && pool_->othersWaiting());
        bool closed = false;
        ok = process_request(stream, last, closed, [&](httplib::Request&) {});
        if (stream.overflowed()) {
            if (!stream.wroteAnything()) {
                // The request line alone ran past the budget: the library wrote nothing.
                static const char reply[] = "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\n"
                                            "Content-Type: text/plain; charset=utf-8\r\nContent-Length: 36\r\n\r\n"
                                            "431 Request Header Fields Too Large\n";
                // One less than sizeof leaves out the terminating zero; the body is the 36 bytes
                // that Content-Length states.
                stream.write(reply, sizeof reply - 1);
            }
        }
        // Cleared before state goes out of scope at the end of this pass.
        tCurrent = nullptr;
        if (!ok || closed || last || state.closeAfter || stream.overflowed()) break;
    }
    if (!stopping) {
        std::lock_guard<std::mutex> lock(socketsMutex_);
        // Unregistered before the close: the system may reuse the number at once, and shutdownAll
        // could then hit a different connection.
        sockets_.erase(sock);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

} // namespace kelvane
