#pragma once
// The four pages together: what "Load Defaults" reloads and what
// "Save and Quit" writes, without any dialog.

#include <ostream>
#include <string>

#include "configurator/DisplayPage.h"
#include "configurator/GraphicsPage.h"
#include "configurator/HovexPage.h"
#include "configurator/OptionsPage.h"

namespace kelvane {

// What the pages ask of the computer they run on.
struct SystemProbes {
    std::function<PixelSize()> screenSize;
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

// The order in which Save writes the pages' lines.
template <typename Display, typename Graphics, typename Hovex, typename Options>
void writeGameCfg(std::ostream& out, Display& display, Graphics& graphics, Hovex& hovex, Options& options)
{
    display.WriteSettings(out);
    graphics.WriteSettings(out);
    hovex.WriteSettings(out);
    options.WriteSettings(out);
}

} // namespace kelvane
