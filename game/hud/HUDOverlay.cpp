#include "game/hud/HUDOverlay.h"

#include "game/engine/EngineContext.h"
#include "game/hud/PointCounter.h"
#include "game/core/Round.h"

namespace kelvane {
namespace {

irr::u32 timerNow()
{
    irr::ITimer* timer = engine().timer();
    return timer ? timer->getTime() : 0;
}

} // namespace

HUDOverlay::HUDOverlay(HUDResources resources)
    : resources_(std::move(resources)),
      font_(resources_.font ? resources_.font("trebuchet24.xml") : nullptr),
      left_("purple", HUDSidebar::Left, resources_),
      right_("yellow", HUDSidebar::Right, resources_),
      target_(left_, right_, colourMode(), resources_),
      previousMs_(timerNow())
{
}

HUDOverlay::~HUDOverlay() = default;

HUDBar& HUDOverlay::bar(FeedbackBar which)
{
    switch (which) {
    case FeedbackBar::Left: return left_;
    case FeedbackBar::Right: return right_;
    case FeedbackBar::Target: break;
    }
    return target_;
}

void HUDOverlay::setBarThreshold(FeedbackBar which, float threshold) { bar(which).setThreshold(threshold); }
void HUDOverlay::setBarValue(FeedbackBar which, float value) { bar(which).setValue(value); }
void HUDOverlay::setPointCounter(unsigned points) { points_ = points; }

void HUDOverlay::addNitroTicks(unsigned ticks)
{
    if (tank_) tank_->addTicks(ticks);
}

void HUDOverlay::setNitroTimeLimit(float seconds)
{
    if (tank_) tank_->setTimeLimit(seconds);
}

void HUDOverlay::setBarClients(NumberFeederClient* left, NumberFeederClient* target, NumberFeederClient* right)
{
    left_.setClient(left);
    target_.setClient(target);
    right_.setClient(right);
}

void HUDOverlay::forgetBarClient(const NumberFeederClient* client)
{
    for (HUDBar* bar : {static_cast<HUDBar*>(&left_), static_cast<HUDBar*>(&target_), static_cast<HUDBar*>(&right_)})
        if (bar->client() == client) bar->setClient(nullptr);
}

void HUDOverlay::setBoatColour(int flag) { target_.setColour(flag); }

void HUDOverlay::update()
{
    const irr::u32 now = timerNow();
    const float seconds = static_cast<irr::u32>(now - previousMs_) / 1000.f;
    previousMs_ = now;

    if (banner_) banner_->update(seconds);
    if (tank_) tank_->update(seconds);
    target_.update(seconds);
    left_.update(seconds);
    right_.update(seconds);
    drawPoints();
}

void HUDOverlay::drawPoints()
{
    hud::creditPoints(points_, round().creditedPoints, round().roundScore);
    if (!font_ || !resources_.painter) return;
    const irr::core::stringw text(points_);
    const irr::video::IVideoDriver* driver = engine().driver();
    const int width = driver ? static_cast<int>(driver->getScreenSize().Width) : 0;
    resources_.painter->drawText(font_, text.c_str(), hud::pointShadowBox(width, target_.rect()),
                                 irr::video::SColor(127, 0, 0, 0));
    resources_.painter->drawText(font_, text.c_str(), hud::pointTextBox(width, target_.rect()),
                                 irr::video::SColor(255, 255, 255, 255));
}

void HUDOverlay::resetForNewCourse()
{
    if (tank_) tank_->dropTicks();
}

void HUDOverlay::setNitro(std::unique_ptr<INitroTank> tank, std::unique_ptr<INitroBanner> banner)
{
    tank_ = std::move(tank);
    banner_ = std::move(banner);
}

bool HUDOverlay::nitroFull() const { return tank_ && tank_->isFull(); }

void HUDOverlay::beginNitroEmptying()
{
    if (tank_) tank_->beginEmptying();
}

void HUDOverlay::startNitroBanner()
{
    if (banner_) banner_->start();
}

} // namespace kelvane
