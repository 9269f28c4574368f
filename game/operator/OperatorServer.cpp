/*
 * Carries values from the game's frame to HTTP clients through two mutex-guarded stores. publish
 * and publishFrame leave the newest snapshot and picture in an inbox; workerLoop takes them out,
 * extends the history, renders its JSON, compresses the picture and puts the results in the state
 * that statusJsonNow and latestJpeg read for requests. The two locks are not held together, so a
 * request busy with the state does not hold up the frame. start binds before it launches the
 * threads, and stop ends the listener before the worker.
 */
#include "game/operator/OperatorServer.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "game/operator/GuardedHttpServer.h"
#include "game/operator/OperatorPage.h"
#include "game/operator/StatusJson.h"

namespace kelvane {
namespace {

OperatorRequest requestView(const httplib::Request& req)
{
    OperatorRequest r;
    r.method = req.method;
    r.path = req.path;
    r.host = req.get_header_value("Host");
    r.origin = req.get_header_value("Origin");
    r.authorization = req.get_header_value("Authorization");
    // Kept apart from the value so that the routes can tell an absent token from an empty one.
    r.hasTokenParam = req.has_param("token");
    if (r.hasTokenParam) r.tokenParam = req.get_param_value("token");
    return r;
}

// Why binding failed, as the system says it: the library only says that it did.
std::string bindFailure(const std::string& host, unsigned port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // The resolver's codes have their own texts, separate from errno. On failure there is no
    // address list to free, so returning here skips freeaddrinfo.
    if (const int r = getaddrinfo(host.c_str(), service.c_str(), &hints, &found)) return gai_strerror(r);
    std::string why = "unknown";
    // Repeats the bind on a throwaway socket just to obtain errno. If this attempt succeeds, the
    // reason stays "unknown".
    const int fd = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (fd < 0) {
        why = std::strerror(errno);
    } else {
        // Without this, connections of an earlier run still in TIME_WAIT could make this trial
        // fail for a reason of its own.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0)
            why = std::strerror(errno) + std::string(errno == EACCES && port < 1024 ? " (ports below 1024 need root)" : "");
        ::close(fd);
    }
    freeaddrinfo(found);
    return why;
}

std::vector<std::string> loopbackNames(const std::string& bind)
{
    std::vector<std::string> names = {"127.0.0.1", "localhost", "[::1]"};
    names.push_back(bind.find(':') != std::string::npos ? "[" + bind + "]" : bind);
    return names;
}

} // namespace

OperatorServer::OperatorServer(OperatorConfig config, std::function<void()> mark)
    : config_(std::move(config)), mark_(std::move(mark))
{
}

OperatorServer::~OperatorServer() { stop(); }

double OperatorServer::secondsSinceStart(Clock::time_point t) const
{
    // started_ is set when the object is built, not in start(), so the history's time line runs on
    // across a stop and a new start.
    return std::chrono::duration<double>(t - started_).count();
}

bool OperatorServer::start(std::string& why)
{
    if (running_) return true;
    why = configProblem(config_);
    if (!why.empty()) return false;

    OperatorAccess access{config_.token, loopbackNames(config_.bind)};
    OperatorContent content;
    // These callbacks hold a bare this and run on the server's threads, so http_ must be shut down
    // before the object goes; the destructor's stop() sees to that.
    content.status = [this] { return statusJsonNow(); };
    content.frame = [this] { return latestJpeg(); };
    content.mark = mark_;
    auto routes = std::make_shared<OperatorRoutes>(access, content, operatorPageHtml());

    http_ = std::make_unique<GuardedHttpServer>(config_);
    const std::size_t maxBody = config_.maxRequestBody;
    // Answers each request before the library's own routing, since both return paths say Handled.
    // The handler shares ownership of the routes, which keeps them alive as long as it exists.
    http_->set_pre_routing_handler([routes, maxBody](const httplib::Request& req, httplib::Response& res) {
        const bool chunked = req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
        const auto length = req.get_header_value<std::uint64_t>("Content-Length");
        if (chunked || length > 0) {
            // No path reads a body; whatever came is left unread, so the connection cannot go on.
            GuardedHttpServer::closeAfterResponse();
            // With maxBody at 1024, a Content-Length of 10 still gets its normal answer and then
            // the connection closes, while 5000 gets 413. A chunked body announces no length to
            // compare, so it is refused outright.
            if (chunked || length > maxBody) {
                res.status = 413;
                res.set_content("413 Payload Too Large: no path of the operator page takes a body\n",
                                "text/plain; charset=utf-8");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        const OperatorResponse r = routes->handle(requestView(req));
        res.status = r.status;
        for (const auto& [name, value] : r.headers) res.set_header(name, value);
        res.set_content(r.body, r.contentType);
        return httplib::Server::HandlerResponse::Handled;
    });

    if (!http_->bindTo(config_.bind, config_.port, port_)) {
        why = "cannot listen on " + config_.bind + ":" + std::to_string(config_.port) + ": " +
              bindFailure(config_.bind, config_.port);
        http_.reset();
        return false;
    }
    {
        // A previous stop() left this true, and the new worker would return at once.
        std::lock_guard<std::mutex> lock(inboxMutex_);
        stopping_ = false;
    }
    running_ = true;
    worker_ = std::thread([this] { workerLoop(); });
    listener_ = std::thread([this] { http_->listen_after_bind(); });
    // The library's stop only reaches a server whose loop has begun: wait for
    // that, so a stop right after the start cannot leave the loop running.
    for (int i = 0; i < 2000 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void OperatorServer::stop()
{
    // Also makes the destructor's call harmless after an explicit stop, or when start never
    // succeeded.
    if (!running_) return;
    running_ = false;
    http_->shutdownAll();
    // The listener's thread runs inside *http_, so it has to be joined before the reset below.
    if (listener_.joinable()) listener_.join();
    {
        std::lock_guard<std::mutex> lock(inboxMutex_);
        // Set under the lock so that the worker cannot miss the wake-up between testing its
        // condition and going to sleep.
        stopping_ = true;
    }
    inboxWake_.notify_all();
    if (worker_.joinable()) worker_.join();
    http_.reset();
}

void OperatorServer::publish(OperatorSnapshot snapshot)
{
    {
        std::lock_guard<std::mutex> lock(inboxMutex_);
        // Replaces a snapshot the worker has not fetched yet: two calls before it wakes give one
        // history sample and one step of sequence_.
        pendingSnapshot_ = std::move(snapshot);
        pendingTime_ = Clock::now();
    }
    inboxWake_.notify_one();
}

void OperatorServer::publishFrame(RgbFrame frame)
{
    {
        std::lock_guard<std::mutex> lock(inboxMutex_);
        pendingFrame_ = std::move(frame);
    }
    inboxWake_.notify_one();
}

void OperatorServer::workerLoop()
{
    JpegEncoder encoder;
    for (;;) {
        std::optional<OperatorSnapshot> snapshot;
        std::optional<RgbFrame> frame;
        Clock::time_point when;
        {
            std::unique_lock<std::mutex> lock(inboxMutex_);
            // The condition covers spurious wake-ups as well as values that arrived while the
            // worker was busy and not waiting.
            inboxWake_.wait(lock, [&] { return stopping_ || pendingSnapshot_ || pendingFrame_; });
            // Stopping wins over waiting values, so the join in stop() does not wait for one more
            // picture to be compressed.
            if (stopping_) return;
            // The local optional is empty, so the swap also clears the inbox.
            snapshot.swap(pendingSnapshot_);
            frame.swap(pendingFrame_);
            when = pendingTime_;
        }
        if (snapshot) {
            std::lock_guard<std::mutex> lock(stateMutex_);
            history_.add(secondsSinceStart(when), *snapshot);
            // Ages are counted from this snapshot's arrival, not from a later request, so the text
            // can be reused until the next snapshot.
            historyJson_ = historyJson(history_, secondsSinceStart(when));
            // The move comes after history_.add, which still reads the snapshot.
            snapshot_ = std::move(*snapshot);
            snapshotTime_ = when;
            haveSnapshot_ = true;
            ++sequence_;
        }
        if (frame) {
            // Scaling and compressing run without a lock, so requests keep getting the previous
            // picture meanwhile. An empty result leaves that picture in place.
            std::string jpeg = encoder.encode(scaledFrame(*frame, config_.frameWidth), config_.jpegQuality);
            if (!jpeg.empty()) {
                auto shared = std::make_shared<const std::string>(std::move(jpeg));
                std::lock_guard<std::mutex> lock(stateMutex_);
                jpeg_ = std::move(shared);
            }
        }
    }
}

std::string OperatorServer::statusJsonNow()
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    StatusExtras extras;
    extras.sequence = sequence_;
    extras.markAvailable = static_cast<bool>(mark_);
    // Worked out per request, so the age grows when the game stops publishing. Before the first
    // snapshot it keeps its negative default, which the JSON shows as null.
    if (haveSnapshot_) extras.snapshotAgeSeconds = std::chrono::duration<double>(Clock::now() - snapshotTime_).count();
    return statusJson(snapshot_, extras, historyJson_);
}

std::shared_ptr<const std::string> OperatorServer::latestJpeg()
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Null until the first picture is compressed. The shared pointer lets a response go on reading
    // its bytes after the worker has put a newer picture in jpeg_.
    return jpeg_;
}

} // namespace kelvane
