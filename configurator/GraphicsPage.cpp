/*
 * Keeps the quality list and the four detail settings in step: a load, a list pick or a detail
 * click builds a quality record and passes it through show(), which names a preset only when the
 * details match it exactly. Saving turns a custom entry back into the level its details imply. The
 * render scale helpers convert between list entries and factors, entry 0 being automatic.
 */
#include "configurator/GraphicsPage.h"

#include <algorithm>
#include <ostream>

namespace kelvane {

QualityLevel ImpliedQuality(const GraphicsQuality& q)
{
    // Partial reflection with foliage index 2 gives max(1, 2) = 2; wakes and fsaa have no say.
    const int waterLevel = q.water <= kWaterNoReflect ? 0 : q.water == kWaterReflectSome ? 1 : 2;
    return keys::quality.at(std::max(waterLevel, static_cast<int>(q.foliage)));
}

QualityLevel shownQualityEntry(const GraphicsQuality& q)
{
    if (q.quality < kQualityLow || q.quality > kQualityHigh) return kCustomQuality;
    const GraphicsQuality p = qualityPreset(q.quality);
    const bool matches = q.water == p.water && q.foliage == p.foliage && q.wakes == p.wakes && q.fsaa == p.fsaa;
    return matches ? q.quality : kCustomQuality;
}

QualityLevel qualityOfEntry(int entry)
{
    return entry >= kQualityLow && entry <= kQualityHigh ? static_cast<QualityLevel>(entry) : kCustomQuality;
}

std::string fpsLabel(int fps) { return std::to_string(fps) + " FPS"; }

int renderScaleEntry(const RenderScale& scale)
{
    if (scale.automatic) return 0;
    // Rounds to the nearest tenth: 0.72 becomes 7, entry 4. The clamp keeps 0.3, which would be
    // entry 8, on the last entry, 6.
    const int tenths = static_cast<int>(scale.scale * 10.f + 0.5f);
    return std::clamp(11 - tenths, 1, kRenderScaleEntries - 1);
}

RenderScale renderScaleOfEntry(int entry)
{
    if (entry <= 0 || entry >= kRenderScaleEntries) return RenderScale{};
    return RenderScale{false, static_cast<float>(11 - entry) / 10.f};
}

std::string renderScaleLabel(int entry)
{
    if (entry <= 0 || entry >= kRenderScaleEntries) return "Auto";
    return std::to_string((11 - entry) * 10) + " %";
}

void GraphicsPage::show(GraphicsQuality q)
{
    q.quality = shownQualityEntry(q);
    shown = q;
}

void GraphicsPage::LoadSettings(const SettingsFile& cfg)
{
    fpsLimit = static_cast<int>(keys::fpsLimit.read(cfg));
    renderScale = keys::renderScale.read(cfg);
    frameBudget = keys::frameBudget.read(cfg);
    show(readGraphicsQuality(cfg));
}

void GraphicsPage::chooseQuality(int entry)
{
    GraphicsQuality q = shown;
    q.quality = qualityOfEntry(entry);
    if (q.quality != kCustomQuality) q = qualityPreset(q.quality);
    show(q);
}

void GraphicsPage::detailClicked()
{
    GraphicsQuality q = shown;
    // Only a candidate: show() still turns it into custom when, say, wakes differ from that
    // preset.
    q.quality = ImpliedQuality(q);
    show(q);
}

void GraphicsPage::WriteSettings(std::ostream& out) const
{
    const bool preset = shown.quality >= kQualityLow && shown.quality <= kQualityHigh;
    const QualityLevel quality = preset ? shown.quality : ImpliedQuality(shown);
    keys::quality.write(out, quality);
    keys::water.write(out, shown.water);
    keys::foliage.write(out, shown.foliage);
    keys::fsaa.write(out, shown.fsaa);
    keys::wakes.write(out, shown.wakes);
    // A negative cap would wrap to a huge unsigned number, so it is written as 0.
    keys::fpsLimit.write(out, static_cast<std::uint32_t>(std::max(fpsLimit, 0)));
    // Only what differs from the game's defaults: a file the user never
    // changed here stays the file it was.
    if (!renderScale.automatic) keys::renderScale.write(out, renderScale);
    if (!frameBudget) keys::frameBudget.write(out, false);
}

} // namespace kelvane
