#pragma once
// What the Game Options page holds: the lap time and the sound switch.

#include <iosfwd>
#include <string>

#include "settings/SettingsKeys.h"

namespace kelvane {

std::string secondsLabel(int seconds);

class OptionsPage {
public:
    int roundDuration = static_cast<int>(keys::roundDuration.fallback); // seconds, within the key's bound
    bool sound = keys::sound.fallback;

    void LoadSettings(const SettingsFile& cfg);
    void WriteSettings(std::ostream& out) const;
};

} // namespace kelvane
