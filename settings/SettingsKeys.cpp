/*
 * Expands one quality level into water and foliage settings, then lets single keys of the file
 * override them. Choices are kept as positions in the word tables, so reordering a table changes
 * what the stored indexes mean.
 */
#include "settings/SettingsKeys.h"

#include <ostream>

namespace kelvane {

void writeSettingLine(std::ostream& out, const char* name, const std::string& value)
{
    out << name << " = " << value << '\n';
}

const char* const kQualityWords[3] = {"low", "medium", "high"};
const char* const kWaterWords[4] = {"simple", "noreflect", "reflectsome", "reflectall"};
const char* const kFoliageWords[3] = {"simple", "trees", "all"};
const char* const kDisplayWords[4] = {"windowed", "full-primary", "full-secondary", "full-coords"};

GraphicsQuality qualityPreset(int quality)
{
    static const int waterPreset[3] = {0, 2, 2};
    static const int foliagePreset[3] = {0, 1, 2};
    GraphicsQuality q;
    // Also keeps the two table lookups below within their bounds.
    q.quality = quality < 0 || quality > 2 ? 1 : quality;
    q.water = waterPreset[q.quality];
    q.foliage = foliagePreset[q.quality];
    q.wakes = true;
    q.fsaa = false;
    return q;
}

GraphicsQuality readGraphicsQuality(const SettingsFile& cfg)
{
    // The preset comes first because its values are the fallbacks: quality = low with water =
    // reflectall gives water 3 and foliage 0.
    GraphicsQuality q = qualityPreset(keys::quality.read(cfg, 1));
    q.fsaa = cfg.getBool(keys::fsaa.name, q.fsaa);
    q.wakes = cfg.getBool(keys::wakes.name, q.wakes);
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
