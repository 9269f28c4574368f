/*
 * Keeps the quality list and the detail controls in agreement. Loading, picking an entry and
 * clicking a detail all end in show(), which works out the list entry afresh before storing the
 * record.
 */
#include "configurator/GraphicsPage.h"

#include <algorithm>
#include <ostream>

namespace kelvane {

int ImpliedQuality(const GraphicsQuality& q)
{
    // Water 3 with foliage 1 gives max(2, 1) = 2.
    const int waterLevel = q.water <= 1 ? 0 : q.water == 2 ? 1 : 2;
    return std::max(waterLevel, q.foliage);
}

int shownQualityEntry(const GraphicsQuality& q)
{
    if (q.quality < 0 || q.quality > 2) return kCustomQuality;
    const GraphicsQuality p = qualityPreset(q.quality);
    const bool matches = q.water == p.water && q.foliage == p.foliage && q.wakes == p.wakes && q.fsaa == p.fsaa;
    return matches ? q.quality : kCustomQuality;
}

std::string fpsLabel(int fps) { return std::to_string(fps) + " FPS"; }

void GraphicsPage::show(GraphicsQuality q)
{
    q.quality = shownQualityEntry(q);
    shown = q;
}

void GraphicsPage::LoadSettings(const SettingsFile& cfg)
{
    fpsLimit = static_cast<int>(keys::fpsLimit.read(cfg));
    show(readGraphicsQuality(cfg));
}

void GraphicsPage::chooseQuality(int entry)
{
    GraphicsQuality q = shown;
    q.quality = entry;
    if (entry >= 0 && entry <= 2) q = qualityPreset(entry);
    show(q);
}

void GraphicsPage::detailClicked()
{
    GraphicsQuality q = shown;
    // Without this step a page showing "Custom ..." would stay there even when the click completes
    // a preset, since show() compares only with the preset of q.quality.
    q.quality = ImpliedQuality(q);
    show(q);
}

void GraphicsPage::WriteSettings(std::ostream& out) const
{
    // The file gets 0..2 here, never the list's "Custom ..." entry.
    const int quality = shown.quality >= 0 && shown.quality <= 2 ? shown.quality : ImpliedQuality(shown);
    keys::quality.write(out, quality);
    keys::water.write(out, shown.water);
    keys::foliage.write(out, shown.foliage);
    keys::fsaa.write(out, shown.fsaa);
    keys::wakes.write(out, shown.wakes);
    keys::fpsLimit.write(out, static_cast<std::uint32_t>(std::max(fpsLimit, 0)));
}

} // namespace kelvane
