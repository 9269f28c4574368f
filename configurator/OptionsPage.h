#pragma once
// What the Game Options page holds: the lap time and the sound switch.

#include <iosfwd>
#include <string>

namespace kelvane {

class SettingsFile;

std::string secondsLabel(int seconds);

class OptionsPage {
public:
    int roundDuration = 120; // seconds, 60..600
    bool sound = true;

    void LoadSettings(const SettingsFile& cfg);
    void WriteSettings(std::ostream& out) const;
};

} // namespace kelvane
