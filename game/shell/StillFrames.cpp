/*
 * Draws one held moment of the scene under several budget levels and measures how far each picture
 * strays from a full-quality reference. Once due has answered true, capture stops the clock, reads
 * back the reference, compares three single reductions and then every level of the ladder with it,
 * and puts the budget back. Each picture takes the same path: detail switch, budget level, scene,
 * then a read of the back buffer into bytes that are both compared and, for most pictures, written
 * out.
 */
#include "game/shell/StillFrames.h"

#include "game/core/Log.h"
#include "game/engine/EngineTimer.h"
#include "game/shell/SceneBudget.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelvane {

using namespace irr;

namespace {

// The back buffer, rows from the top, three bytes a pixel.
std::vector<std::uint8_t> readBack(video::IVideoDriver* driver)
{
    const core::dimension2du size = driver->getScreenSize();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.Width) * size.Height * 3);
    glFinish();
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, as the buffer is sized. At OpenGL's default alignment of 4,
    // a row of 3 pixels would take 12 bytes instead of 9.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height), GL_RGB, GL_UNSIGNED_BYTE,
                 rgb.data());
    std::vector<std::uint8_t> flipped(rgb.size());
    const std::size_t row = static_cast<std::size_t>(size.Width) * 3;
    // OpenGL returns the bottom row first; with 600 rows, row 0 here comes from row 599.
    for (u32 y = 0; y < size.Height; ++y)
        std::copy_n(&rgb[(size.Height - 1 - y) * row], row, &flipped[y * row]);
    return flipped;
}

void writePng(video::IVideoDriver* driver, const std::vector<std::uint8_t>& rgb, const std::string& file)
{
    const core::dimension2du size = driver->getScreenSize();
    video::IImage* image = driver->createImage(video::ECF_R8G8B8, size);
    if (!image) return;
    // The bytes go over unconverted, so they must have been read at the screen size the driver
    // still reports.
    std::copy(rgb.begin(), rgb.end(), static_cast<std::uint8_t*>(image->lock()));
    image->unlock();
    driver->writeImageToFile(image, file.c_str());
    image->drop();
}

std::string describe(const BudgetLevel& l)
{
    char text[96];
    std::snprintf(text, sizeof text, "render scale %.1f, wakes 1/%d, water images %d", static_cast<double>(l.renderScale),
                  l.wakeDivisor, l.waterImageSize);
    return text;
}

} // namespace

PictureDifference pictureDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    PictureDifference d;
    const std::size_t n = std::min(a.size(), b.size());
    // Only the length both pictures share is compared. With nothing to compare the result stays
    // zero, and the division below never sees n = 0.
    if (n == 0) return d;
    double sum = 0;
    int largest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int e = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        sum += static_cast<double>(e) * e;
        largest = std::max(largest, e);
    }
    // The mean is taken over single channel bytes, not pixels. Two bytes with errors 0 and 51 give
    // sqrt(2601 / 2) = 36.06, so an rmse of about 0.141 and a largest of 0.2.
    d.rmse = std::sqrt(sum / static_cast<double>(n)) / 255.0;
    d.largest = largest / 255.0;
    return d;
}

std::unique_ptr<StillFrames> StillFrames::fromEnvironment(EngineTimer& timer)
{
    const char* prefix = std::getenv("KELVANE_STILL_FRAMES");
    if (!prefix || !*prefix) return nullptr;
    const char* after = std::getenv("KELVANE_STILL_AFTER_MS");
    // A delay that does not start with a number parses as 0, which makes the still due on the
    // first racing frame.
    return std::make_unique<StillFrames>(timer, prefix, after ? static_cast<std::uint32_t>(std::strtoul(after, nullptr, 10)) : 8000u);
}

bool StillFrames::due(std::uint32_t racingMs)
{
    if (done_ || racingMs < afterMs_) return false;
    done_ = true;
    return true;
}

void StillFrames::capture(video::IVideoDriver* driver, SceneBudget& budget, const std::function<void()>& drawScene)
{
    // Read before the first draw, because the draws below replace the level in force; it is the
    // ladder entry restored at the end.
    const int current = budget.level();
    // Detail is reduced unless a caller asks otherwise, so the ladder's levels are drawn with it
    // reduced and only the reference and two of the single reductions ask for the full ground.
    const auto draw = [&](const BudgetLevel& level, bool fullDetail = false) {
        if (fullDetail_) fullDetail_(fullDetail);
        budget.use(level);
        driver->setRenderTarget(nullptr, true, true, video::SColor(255, 0, 0, 0));
        budget.beginScene(driver);
        drawScene();
        budget.endScene(driver);
        return readBack(driver);
    };
    timer_.hold(true);
    // The full picture: the whole scene, wakes and mirror images at full
    // size, every ground triangle in them.
    const BudgetLevel full{1.f, 1, 512};
    // Drawn twice: the first pass only brings the mirror images to their size.
    draw(full, true);
    const std::vector<std::uint8_t> reference = draw(full, true);
    writePng(driver, reference, prefix_ + "-full.png");
    // Each of the preset's cheaper buffers alone.
    const struct {
        const char* what;
        BudgetLevel level;
        bool fullDetail;
    } alone[] = {{"half-size wakes alone", {1.f, 2, 512}, true},
                 {"256-pixel mirror images alone", {1.f, 1, 256}, true},
                 {"reduced detail alone", {1.f, 1, 512}, false}};
    // Each entry departs from the full level in one respect, so its figure is the cost of that
    // reduction by itself. The first draw is again thrown away, as the mirror images may still
    // have the previous entry's size.
    for (const auto& a : alone) {
        draw(a.level, a.fullDetail);
        const std::vector<std::uint8_t> picture = draw(a.level, a.fullDetail);
        if (!a.fullDetail) writePng(driver, picture, prefix_ + "-reduced.png");
        const PictureDifference d = pictureDifference(reference, picture);
        logPrint("Still frame: %s: RMSE %.4f, largest difference %.0f %%.\n", a.what, d.rmse, d.largest * 100.0);
    }
    const std::vector<BudgetLevel>& ladder = budget.ladder();
    for (std::size_t i = 0; i < ladder.size(); ++i) {
        draw(ladder[i]);
        const std::vector<std::uint8_t> picture = draw(ladder[i]);
        writePng(driver, picture, prefix_ + "-level" + std::to_string(i) + ".png");
        const PictureDifference d = pictureDifference(reference, picture);
        logPrint("Still frame: level %d (%s): RMSE %.4f, largest difference %.0f %%.\n", static_cast<int>(i),
                 describe(ladder[i]).c_str(), d.rmse, d.largest * 100.0);
    }
    // Detail and level go back before the clock is released, so game time does not run on under a
    // test level.
    if (fullDetail_) fullDetail_(false);
    budget.use(ladder[static_cast<std::size_t>(current)]);
    timer_.hold(false);
}

} // namespace kelvane
