/*
 * Hands one settings file to the four pages and joins their lines into one text.
 */
#include "configurator/ConfiguratorPages.h"

#include <sstream>

namespace kelvane {

void ConfiguratorPages::LoadSettings(const SettingsFile& cfg, const SystemProbes& probes)
{
    // Without a screen probe the size is 0 x 0, so no window size is offered.
    display.LoadSettings(cfg, probes.screenSize ? probes.screenSize() : PixelSize{});
    graphics.LoadSettings(cfg);
    options.LoadSettings(cfg);
    hovex.LoadSettings(cfg, probes.portExists);
}

std::string ConfiguratorPages::fileText() const
{
    std::ostringstream out;
    writeGameCfg(out, display, graphics, hovex, options);
    return out.str();
}

} // namespace kelvane
