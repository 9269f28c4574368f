/*
 * Owns the three bars and the optional nitro objects and routes the calls of the race and the
 * feeder to them. Values set between frames wait in the bars, the tank and points_. simulate then
 * advances everything by the time since its last call, and draw paints the nitro objects, the bars
 * and last the points.
 */
#include "game/hud/HUDOverlay.h"

#include "game/hud/PointCounter.h"

namespace kelvane {

// Members are initialised in the order of their declaration, so resources_ is filled before the
// font is fetched and before the bars bind a reference to it. The parameter has been moved from by
// then and must not be read.
HUDOverlay::HUDOverlay(HUDResources resources, int colour, std::uint32_t startMs)
    : resources_(std::move(resources)),
      font_(resources_.font ? resources_.font("trebuchet24.xml") : nullptr),
      left_("purple", HUDSidebar::Left, resources_),
      right_("yellow", HUDSidebar::Right, resources_),
      target_(left_, right_, colour, resources_),
      previousMs_(startMs)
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
    // The target bar, and a value outside the enum, end up here, so a reference is returned on
    // every path.
    return target_;
}

void HUDOverlay::setBarThreshold(FeedbackBar which, float threshold) { bar(which).setThreshold(threshold); }
void HUDOverlay::setBarValue(FeedbackBar which, float value) { bar(which).setValue(value); }
void HUDOverlay::setPointCounter(unsigned points) { points_ = points; }

void HUDOverlay::addNitroTicks(unsigned ticks)
{
    // Without a tank the ticks are lost; a tank set later doesn't receive them.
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
    // The loop doesn't stop at a match, since one client may be attached to several bars.
    for (HUDBar* bar : {static_cast<HUDBar*>(&left_), static_cast<HUDBar*>(&target_), static_cast<HUDBar*>(&right_)})
        if (bar->client() == client) bar->setClient(nullptr);
}

void HUDOverlay::setBoatColour(int flag) { target_.setColour(flag); }

void HUDOverlay::simulate(std::uint32_t nowMs)
{
    // The unsigned difference survives a wrap of the timer: from 4294967290 to 10 it gives 16 ms,
    // or 0.016 s.
    const float seconds = static_cast<irr::u32>(nowMs - previousMs_) / 1000.f;
    previousMs_ = nowMs;
    if (banner_) banner_->step(seconds);
    if (tank_) tank_->step(seconds);
    target_.step(seconds);
    left_.step(seconds);
    right_.step(seconds);
}

void HUDOverlay::draw()
{
    if (banner_) banner_->draw();
    if (tank_) tank_->draw();
    target_.draw();
    left_.draw();
    right_.draw();
    drawPoints();
}

void HUDOverlay::drawPoints() const
{
    if (!font_ || !resources_.painter) return;
    const irr::core::stringw text(points_);
    const int width = static_cast<int>(resources_.screenSize().Width);
    // The half-transparent shadow goes first so that the white number lies over it.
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
    // The previous tank and banner are destroyed here. A null argument turns the calls forwarded
    // to that object into no-ops.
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
