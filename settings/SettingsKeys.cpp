#include "settings/SettingsKeys.h"

#include <ostream>

namespace kelvane {

void writeSettingLine(std::ostream& out, const char* name, const std::string& value)
{
    out << name << " = " << value << '\n';
}


GraphicsQuality qualityPreset(QualityLevel quality)
{
    static const WaterQuality waterPreset[3] = {kWaterSimple, kWaterReflectSome, kWaterReflectSome};
    static const FoliageLevel foliagePreset[3] = {kFoliageSimple, kFoliageTrees, kFoliageAll};
    GraphicsQuality q;
    q.quality = quality < kQualityLow || quality > kQualityHigh ? kQualityMedium : quality;
    q.water = waterPreset[q.quality];
    q.foliage = foliagePreset[q.quality];
    q.wakes = true;
    q.fsaa = false;
    return q;
}

GraphicsQuality readGraphicsQuality(const SettingsFile& cfg)
{
    GraphicsQuality q = qualityPreset(keys::quality.read(cfg, kQualityMedium));
    q.fsaa = keys::fsaa.read(cfg, q.fsaa);
    q.wakes = keys::wakes.read(cfg, q.wakes);
    q.water = keys::water.read(cfg, q.water);
    q.foliage = keys::foliage.read(cfg, q.foliage);
    return q;
}

GraphicsQuality& graphicsQuality()
{
    static GraphicsQuality q;
    return q;
}

} // namespace kelvane
