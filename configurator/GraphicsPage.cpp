#include "configurator/GraphicsPage.h"

#include <algorithm>
#include <ostream>

namespace kelvane {

int ImpliedQuality(const GraphicsQuality& q)
{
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
    q.quality = ImpliedQuality(q);
    show(q);
}

void GraphicsPage::WriteSettings(std::ostream& out) const
{
    const int quality = shown.quality >= 0 && shown.quality <= 2 ? shown.quality : ImpliedQuality(shown);
    out << "quality = " << kQualityWords[std::clamp(quality, 0, 2)] << "\n";
    out << "water = " << kWaterWords[std::clamp(shown.water, 0, 3)] << "\n";
    out << "foliage = " << kFoliageWords[std::clamp(shown.foliage, 0, 2)] << "\n";
    out << "fsaa = " << (shown.fsaa ? "on" : "off") << "\n";
    out << "wakes = " << (shown.wakes ? "on" : "off") << "\n";
    out << "fpslimit = " << std::clamp(fpsLimit, 10, 60) << "\n";
}

} // namespace kelvane
