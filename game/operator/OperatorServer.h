#pragma once
// The operator page's HTTP server: its own threads (one that accepts, a fixed
// pool that answers, one that keeps the history and compresses the picture).
// The frame hands it a snapshot and now and then a picture; both calls only
// move a value under a lock and never wait on a client.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "game/operator/FrameJpeg.h"
#include "game/operator/OperatorConfig.h"
#include "game/operator/OperatorHistory.h"
#include "game/operator/OperatorRoutes.h"
#include "game/operator/OperatorSnapshot.h"

namespace kelvane {

class GuardedHttpServer;

class OperatorServer {
public:
    // `mark` is what POST /mark does; empty: the page's button is disabled and /mark answers 404.
    OperatorServer(OperatorConfig config, std::function<void()> mark);
    ~OperatorServer();
    OperatorServer(const OperatorServer&) = delete;
    OperatorServer& operator=(const OperatorServer&) = delete;

    // Binds and starts the threads; false with the reason when it cannot.
    bool start(std::string& why);
    void stop();
    bool running() const { return running_; }
    // The port it listens on (the chosen one when the config said 0).
    unsigned port() const { return port_; }

    void publish(OperatorSnapshot snapshot);
    void publishFrame(RgbFrame frame);

    // What /status.json answers now.
    std::string statusJsonNow();

private:
    void workerLoop();
    std::shared_ptr<const std::string> latestJpeg();

    using Clock = std::chrono::steady_clock;
    double secondsSinceStart(Clock::time_point t) const;

    OperatorConfig config_;
    std::function<void()> mark_;
    Clock::time_point started_ = Clock::now();
    std::unique_ptr<GuardedHttpServer> http_;
    std::thread listener_;
    std::thread worker_;
    std::atomic<bool> running_{false};
    unsigned port_ = 0;

    // The frame's side: the newest snapshot and picture not yet taken in.
    std::mutex inboxMutex_;
    std::condition_variable inboxWake_;
    bool stopping_ = false;
    std::optional<OperatorSnapshot> pendingSnapshot_;
    Clock::time_point pendingTime_;
    std::optional<RgbFrame> pendingFrame_;

    // The clients' side, kept by the worker thread.
    std::mutex stateMutex_;
    OperatorSnapshot snapshot_;
    bool haveSnapshot_ = false;
    Clock::time_point snapshotTime_;
    unsigned long sequence_ = 0;
    OperatorHistory history_;
    std::string historyJson_;
    std::shared_ptr<const std::string> jpeg_;
};

} // namespace kelvane
