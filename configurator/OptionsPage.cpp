/*
 * Carries the lap time and the sound switch between the settings and the page.
 */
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
    // A negative value must become 0 before the cast, or -1 would turn into 4294967295.
    keys::roundDuration.write(out, static_cast<std::uint32_t>(std::max(roundDuration, 0)));
    keys::sound.write(out, sound);
}

} // namespace kelvane
