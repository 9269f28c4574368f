/*
 * Draws the scene into a smaller texture and stretches it over the screen, and changes the level
 * of drawing as frame times come in. begin and end must enclose the scene's drawing. When the
 * budget moves to another level, that level is applied to the scale, wakes and water, then logged;
 * a new scale takes effect at the next begin.
 */
#include "game/shell/SceneBudget.h"

#include "game/effects/WakeLayer.h"
#include "game/effects/Water.h"
#include "game/engine/SceneTarget.h"

namespace kelvane {

using namespace irr;

SceneScaler::~SceneScaler()
{
    if (picture_ && driver_) driver_->removeTexture(picture_);
}

void SceneScaler::begin(video::IVideoDriver* driver)
{
    drawing_ = false;
    const core::dimension2du screen = driver->getScreenSize();
    // Scales within a thousandth of 1 count as full size. The texture is kept, so coming back to
    // the same smaller size needs no new one.
    if (scale_ >= 0.999f || !driver->queryFeature(video::EVDF_RENDER_TO_TARGET)) {
        target_.setTexture(nullptr);
        return;
    }
    // Even sizes, so the stretch keeps the picture's middle in the middle.
    const auto side = [this](u32 n) { return (static_cast<u32>(static_cast<float>(n) * scale_ + 0.5f) + 1u) & ~1u; };
    // At scale 0.75 a side of 1366 gives 1024.5, rounded to 1025, then made even as 1026; 1920
    // gives 1440 and stays.
    const core::dimension2du size(side(screen.Width), side(screen.Height));
    if (!picture_ || picture_->getSize() != size) {
        if (picture_) driver->removeTexture(picture_);
        picture_ = driver->addRenderTargetTexture(size, "scene");
        driver_ = driver;
    }
    target_.setTexture(picture_);
    // If the texture is missing or cannot be bound, the scene goes straight to the screen and end
    // does nothing.
    drawing_ = picture_ && target_.bind(driver, true, true, video::SColor(255, 0, 0, 0));
    if (!drawing_) target_.setTexture(nullptr);
}

void SceneScaler::end(video::IVideoDriver* driver)
{
    if (!drawing_) return;
    drawing_ = false;
    target_.setTexture(nullptr);
    driver->setRenderTarget(nullptr, false, false);
    const core::dimension2du screen = driver->getScreenSize();
    // Stretched with bilinear filtering: edges a little softer, never blocky.
    video::SMaterial& m = driver->getMaterial2D();
    m.TextureLayer[0].BilinearFilter = true;
    // Switched on for this one picture, so the filter does not reach the HUD drawn next.
    driver->enableMaterial2D(true);
    driver->draw2DImage(picture_, core::recti(0, 0, static_cast<s32>(screen.Width), static_cast<s32>(screen.Height)),
                        core::recti(core::position2di(0, 0), core::dimension2di(picture_->getSize())));
    driver->enableMaterial2D(false);
}

SceneBudget::SceneBudget(const RenderScale& scale, bool governed, float capMs, const GraphicsQuality& full,
                         SceneTarget& target, const BudgetParts& parts, LogLine log)
    : scaler_(target), parts_(parts), log_(std::move(log))
{
    BudgetLevel top;
    top.renderScale = scale.automatic ? 1.f : scale.scale;
    top.wakeDivisor = full.wakeDivisor;
    top.waterImageSize = full.waterImageSize;
    ladder_ = budgetLadder(top, !scale.automatic);
    // A ladder of one level leaves nowhere to step, so no budget is made and the first level
    // stays.
    if (governed && ladder_.size() > 1) budget_ = std::make_unique<FrameBudget>(capMs, static_cast<int>(ladder_.size()));
    apply(ladder_.front());
}

void SceneBudget::apply(const BudgetLevel& level)
{
    scaler_.setScale(level.renderScale);
    if (parts_.wakes) parts_.wakes->setDivisor(level.wakeDivisor);
    if (parts_.water) parts_.water->setImageSize(level.waterImageSize);
}

void SceneBudget::frameDone(float ms)
{
    if (!budget_) return;
    const BudgetLevel from = current();
    // 0 means nothing is to be applied or logged. Until level_ is set below, it still names the
    // old level, which from holds for the log line.
    if (budget_->step(ms) == 0) return;
    level_ = budget_->level();
    apply(current());
    if (log_) log_(budgetStep(from, current(), budget_->lastFramesMs(), budget_->capMs()));
}

} // namespace kelvane
