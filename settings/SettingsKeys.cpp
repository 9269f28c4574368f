#include "settings/SettingsKeys.h"

#include <ostream>

namespace kelvane {

void writeSettingLine(std::ostream& out, const char* name, const std::string& value)
{
    out << name << " = " << value << '\n';
}


RenderScale RenderScaleKey::read(const SettingsFile& f) const
{
    const std::string text = f.getString(name, "auto");
    // Digits with at most one point, read by hand: the Configurator runs
    // under the user's locale, whose decimal mark may be a comma.
    double value = 0, unit = 1;
    bool point = false, digits = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (point) value += (c - '0') * (unit /= 10);
            else value = value * 10 + (c - '0');
        } else {
            return RenderScale{};
        }
    }
    if (!digits) return RenderScale{};
    const float scale = static_cast<float>(value);
    return RenderScale{false, scale < kMin ? kMin : scale > kMax ? kMax : scale};
}

void RenderScaleKey::write(std::ostream& out, const RenderScale& value) const
{
    if (value.automatic) {
        writeSettingLine(out, name, "auto");
        return;
    }
    const float held = value.scale < kMin ? kMin : value.scale > kMax ? kMax : value.scale;
    const int hundredths = static_cast<int>(held * 100.f + 0.5f);
    std::string text = std::to_string(hundredths / 100) + "." + std::to_string(hundredths / 10 % 10);
    if (hundredths % 10) text += std::to_string(hundredths % 10);
    writeSettingLine(out, name, text);
}

GraphicsQuality qualityPreset(QualityLevel quality)
{
    static const WaterQuality waterPreset[3] = {kWaterSimple, kWaterReflectSome, kWaterReflectSome};
    static const FoliageLevel foliagePreset[3] = {kFoliageSimple, kFoliageTrees, kFoliageAll};
    // High keeps the full picture; below it the wakes go to half resolution
    // (their soft foam shows no difference) and the mirror images shrink
    // (slightly softer reflections), which together halve a software
    // renderer's frame.
    static const int wakeDivisorPreset[3] = {2, 2, 1};
    static const int waterImagePreset[3] = {128, 256, 512};
    GraphicsQuality q;
    q.quality = quality < kQualityLow || quality > kQualityHigh ? kQualityMedium : quality;
    q.water = waterPreset[q.quality];
    q.foliage = foliagePreset[q.quality];
    q.wakes = true;
    q.fsaa = false;
    q.wakeDivisor = wakeDivisorPreset[q.quality];
    q.waterImageSize = waterImagePreset[q.quality];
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

} // namespace kelvane
