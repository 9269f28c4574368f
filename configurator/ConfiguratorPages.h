#pragma once
// The four pages together: what "Load Defaults" reloads and what
// "Save and Quit" writes, without any dialog.

#include <string>

#include "DisplayPage.h"
#include "GraphicsPage.h"
#include "HovexPage.h"
#include "OptionsPage.h"

namespace kelvane {

// What the pages ask of the computer they run on.
struct SystemProbes {
    std::function<ScreenSize()> screenSize;
    PortProbe portExists;
};

struct ConfiguratorPages {
    DisplayPage display;
    GraphicsPage graphics;
    OptionsPage options;
    HovexPage hovex;

    void LoadSettings(const SettingsFile& cfg, const SystemProbes& probes);
    // The whole new game.cfg, LF line ends.
    std::string fileText() const;
};

// The file the configurator edits, in the current working folder.
inline constexpr const char* kConfigFileName = "game.cfg";

} // namespace kelvane
