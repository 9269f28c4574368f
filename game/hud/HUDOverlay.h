#pragma once
// The heads-up display: the purple bar at the left, the target bar with the
// point counter along the bottom, the yellow bar at the right, and the nitro
// tank and banner. One per process, made at initialisation; the feeder hands
// it the feedback numbers every frame through FeedbackDisplay.

#include "game/feedback/FeedbackDisplay.h"
#include "game/hud/HUDPainter.h"
#include "game/hud/HUDSidebar.h"
#include "game/hud/HUDTargetBar.h"
#include "game/hud/Nitro.h"
#include "game/core/RaceHud.h"

#include <cstdint>
#include <memory>

namespace kelvane {

class NumberFeederClient;

class HUDOverlay : public FeedbackDisplay, public RaceHud {
public:
    // Loads the font and the bar pictures (the target bar's in colour
    // `colour`), lays the bars out for the driver's screen size; its first
    // step counts from timer time `startMs`.
    explicit HUDOverlay(HUDResources resources, int colour = 0,
                        std::uint32_t startMs = 0);
    ~HUDOverlay() override;

    void setBarThreshold(FeedbackBar bar, float threshold) override;
    void setBarValue(FeedbackBar bar, float value) override;
    void addNitroTicks(unsigned ticks) override;
    void setPointCounter(unsigned points) override;
    void setNitroTimeLimit(float seconds) override;

    // The boats each bar drives (not owned; nullptr detaches). The race sets
    // them for every course.
    void setBarClients(NumberFeederClient* left, NumberFeederClient* target, NumberFeederClient* right) override;
    void forgetBarClient(const NumberFeederClient* client) override;
    // 1 blue, else green: the target bar's pictures.
    void setBoatColour(int flag) override;

    // Once per course frame while the HUD shows: nitro banner and tank, then
    // the target, left and right bars (which feed their boats), by the timer
    // time since the previous step.
    void simulate(std::uint32_t nowMs);
    // Banner, tank, bars and the point counter as the last step left them.
    void draw();
    // After a course has loaded: an empty nitro tank.
    void resetForNewCourse();

    void setNitro(std::unique_ptr<INitroTank> tank, std::unique_ptr<INitroBanner> banner);
    bool nitroFull() const override;
    void beginNitroEmptying() override;
    void startNitroBanner() override;

    HUDSidebar& leftBar() { return left_; }
    HUDTargetBar& targetBar() { return target_; }
    HUDSidebar& rightBar() { return right_; }
    HUDBar& bar(FeedbackBar which);
    std::uint32_t pointCounter() const { return points_; }
    bool hasFont() const { return font_ != nullptr; }

private:
    void drawPoints() const;

    HUDResources resources_;
    irr::gui::IGUIFont* font_ = nullptr;
    std::uint32_t points_ = 0;
    std::unique_ptr<INitroTank> tank_;
    std::unique_ptr<INitroBanner> banner_;
    // Both side bars before the target bar, whose layout sits between them.
    HUDSidebar left_;
    HUDSidebar right_;
    HUDTargetBar target_;
    irr::u32 previousMs_ = 0;
};

} // namespace kelvane
