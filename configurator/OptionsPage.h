#pragma once
// What the Game Options page holds: the lap time, the sound switch and the
// session record (on or off, every frame's values, its folder).

#include <iosfwd>
#include <string>

#include "settings/SettingsKeys.h"

namespace kelvane {

std::string secondsLabel(int seconds);
// A records folder as the game will read it back from game.cfg.
std::string trimmedFolder(const std::string& text);

class OptionsPage {
public:
    int roundDuration = static_cast<int>(keys::roundDuration.fallback); // seconds, within the key's bound
    bool sound = keys::sound.fallback;
    bool records = keys::records.fallback;
    bool recordsValues = keys::recordsValues.fallback;
    std::string recordsDir = keys::recordsDir.fallback;

    void LoadSettings(const SettingsFile& cfg);
    void WriteSettings(std::ostream& out) const;
};

} // namespace kelvane
