#pragma once
// What the Graphics page holds: the quality record and the frame-rate cap,
// and the rules that tie the quality list to the detail controls.

#include <iosfwd>
#include <string>

#include "settings/SettingsKeys.h"

namespace kelvane {

// The quality the detail controls amount to: the larger of the water level
// (no reflection 0, terrain 1, all 2) and the foliage index.
QualityLevel ImpliedQuality(const GraphicsQuality& q);

// The list entry that shows `q`: its quality when the four details are exactly
// that preset, "Custom ..." (kCustomQuality) otherwise.
QualityLevel shownQualityEntry(const GraphicsQuality& q);

// The quality of a list entry; "Custom ..." for the fourth and for none.
QualityLevel qualityOfEntry(int entry);

std::string fpsLabel(int fps);

// The render scale list: "Auto", then "100 %" down to "50 %" in tenths.
int renderScaleEntry(const RenderScale& scale);
RenderScale renderScaleOfEntry(int entry);
std::string renderScaleLabel(int entry);
constexpr int kRenderScaleEntries = 7;

class GraphicsPage {
public:
    // The controls: list entry (0..3), water and foliage radios, two boxes.
    GraphicsQuality shown = qualityPreset(kQualityMedium);
    int fpsLimit = static_cast<int>(keys::fpsLimit.fallback);
    RenderScale renderScale;
    // No control of its own: kept as the file had it.
    bool frameBudget = keys::frameBudget.fallback;

    void LoadSettings(const SettingsFile& cfg);
    void WriteSettings(std::ostream& out) const;

    // The user picked list entry `entry`: Low, Medium and High set their preset.
    void chooseQuality(int entry);
    // The user clicked a water or foliage radio or a box.
    void detailClicked();

private:
    void show(GraphicsQuality q);
};

} // namespace kelvane
