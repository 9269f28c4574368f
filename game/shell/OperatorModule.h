#pragma once
// The game's side of the operator page: fills the page's snapshot from what
// the frame knows (the link, the four channels, the round, the frame rate
// and delay, the course) five times a second, and reads the trainee's
// picture back twice a second. The server itself runs on its own threads;
// nothing here waits on it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/core/CourseModule.h"
#include "game/operator/FrameStats.h"
#include "game/operator/OperatorServer.h"
#include "game/shell/FrameReadback.h"

namespace irr::video { class IVideoDriver; }

namespace kelvane {

class NumberFeeder;
class SettingsFile;

class OperatorModule : public CourseModule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSnapshotEvery{200};
    static constexpr std::chrono::milliseconds kPictureEvery{500};

    // Null when `operator_port` is 0, or when the server cannot start (the log says why).
    // `mark` is what the page's button does, called on the main thread at the
    // next frame; empty: there is nothing to mark into.
    // `quality` is the word of the quality in force.
    static std::unique_ptr<OperatorModule> create(const SettingsFile& cfg, const NumberFeeder* feeder,
                                                  const Round& round, irr::video::IVideoDriver* driver,
                                                  std::string quality, std::function<void()> mark);

    // `pendingMarks` is what the server's thread counts up for each mark
    // asked for; `roundSeconds` is how long a round lasts (the bounded
    // `round_duration`).
    OperatorModule(std::unique_ptr<OperatorServer> server, const NumberFeeder* feeder, const Round& round,
                   irr::video::IVideoDriver* driver, std::string quality, std::uint32_t roundSeconds,
                   std::shared_ptr<std::atomic<int>> pendingMarks = nullptr, std::function<void()> mark = {});
    ~OperatorModule() override;

    const char* name() const override { return "operator"; }
    void build(const CourseBuild& build) override;
    void afterLoad() override;
    void roundStarted() override;
    void roundEnded(const RoundResult& result, const FrameTime& time) override;
    void courseAbandoned() override;

    // Every frame, whatever the round's state, after the drawing and before
    // the swap: what the trainee is about to see. Also carries out the marks
    // the page asked for since the last frame.
    void frameDrawn();

    OperatorSnapshot snapshot(Clock::time_point now) const;

private:
    std::shared_ptr<std::atomic<int>> pendingMarks_;
    std::function<void()> mark_;
    std::unique_ptr<OperatorServer> server_;
    const NumberFeeder* feeder_;
    const Round& round_;
    FrameReadback readback_;
    FrameStats stats_;
    std::string quality_;
    std::string builtCourse_; // written by the loader thread, read after it is joined
    std::string course_;
    std::uint32_t roundNumber_ = 0;
    bool racing_ = false;
    Clock::time_point roundStart_{};
    std::uint32_t roundSeconds_;
    Clock::time_point lastArrivalSeen_{};
    Clock::time_point nextSnapshot_{};
    Clock::time_point nextPicture_{};
};

} // namespace kelvane
