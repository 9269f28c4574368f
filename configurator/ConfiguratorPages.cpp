#include "ConfiguratorPages.h"

#include <sstream>

namespace kelvane {

void ConfiguratorPages::LoadSettings(const SettingsFile& cfg, const SystemProbes& probes)
{
    display.LoadSettings(cfg, probes.screenSize ? probes.screenSize() : ScreenSize{});
    graphics.LoadSettings(cfg);
    options.LoadSettings(cfg);
    hovex.LoadSettings(cfg, probes.portExists);
}

std::string ConfiguratorPages::fileText() const
{
    std::ostringstream out;
    display.WriteSettings(out);
    graphics.WriteSettings(out);
    hovex.WriteSettings(out);
    options.WriteSettings(out);
    return out.str();
}

} // namespace kelvane
