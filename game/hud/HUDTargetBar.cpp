#include "game/hud/HUDTargetBar.h"

#include "game/feedback/FeedbackDisplay.h"

namespace kelvane {
namespace {
const char* colourName(int mode) { return mode == 1 ? "blue" : "green"; }
const std::array<const char*, 3> kSuffixes{"_left.png", "_middle.png", "_right.png"};
} // namespace

HUDTargetBar::HUDTargetBar(const HUDSidebar& left, const HUDSidebar& right, int colour,
                           const HUDResources& resources)
    : HUDBar(hud::BarKind::Target, resources), left_(left), right_(right), colour_(colourModeOf(colour))
{
    loadPictures(colourName(colour_), kSuffixes);
    layout();
}

void HUDTargetBar::layout()
{
    if (!picturesOk_ || !resources_.screen) {
        rect_ = {};
        return;
    }
    const irr::core::dimension2du screen = resources_.screenSize();
    rect_ = hud::targetBarLayout(static_cast<int>(screen.Width), static_cast<int>(screen.Height), left_.rect(),
                                 right_.rect(), pictureSizes().middle);
}

void HUDTargetBar::setColour(int flag)
{
    colour_ = colourModeOf(flag);
    loadPictures(colourName(colour_), kSuffixes);
    // Laid out at creation when the pictures of the first colour were there;
    // a bar that had none would otherwise be drawn at the screen's corner.
    if (picturesOk_ && rect_.isEmpty()) layout();
}

void HUDTargetBar::draw() const
{
    if (!picturesOk_) return;
    hud::targetBarFrame(rect_, ratio_, pictureSizes(), frame_);
    paint(frame_);
}

} // namespace kelvane
