#pragma once
// What the Display page holds, loads from game.cfg and writes back.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "settings/SettingsKeys.h"

namespace kelvane {

class SettingsFile;

struct PixelSize {
    int width = 0;
    int height = 0;
};

class DisplayPage {
public:
    // Each empty while none of its radio buttons is checked.
    std::optional<Renderer> renderer = Renderer::Direct3D9;
    std::optional<DisplayMode> mode = DisplayMode::Windowed;
    std::vector<std::string> sizes; // "%d x %d", largest first
    int selectedSize = -1;          // index into sizes, -1 when none

    void LoadSettings(const SettingsFile& cfg, PixelSize screen);
    void WriteSettings(std::ostream& out) const;

    // The window sizes offered on a screen: only those that fit strictly
    // inside it, so a window with its frame still fits.
    static std::vector<std::string> windowSizesFor(PixelSize screen);
};

} // namespace kelvane
