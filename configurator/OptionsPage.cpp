#include "configurator/OptionsPage.h"

#include <algorithm>
#include <ostream>

#include "settings/SettingsKeys.h"

namespace kelvane {

std::string secondsLabel(int seconds) { return std::to_string(seconds) + " secs."; }

void OptionsPage::LoadSettings(const SettingsFile& cfg)
{
    roundDuration = static_cast<int>(keys::roundDuration.read(cfg));
    sound = keys::sound.read(cfg);
}

void OptionsPage::WriteSettings(std::ostream& out) const
{
    out << "round_duration = " << std::clamp(roundDuration, 60, 600) << "\n";
    out << "sound = " << (sound ? "on" : "off") << "\n";
}

} // namespace kelvane
