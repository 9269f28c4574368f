#pragma once
// What the Game Options page holds: the lap time, the sound switch and the
// session record (on or off, every frame's values, its folder) and the
// operator page's port. The operator page's address and token are not shown;
// a save keeps them as they were.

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
    std::string operatorPort = "0"; // the port box text; 0 or empty: no operator page
    std::string operatorBind;       // as read; empty when the file had none
    std::string operatorToken;

    // Longest text the port box takes (65535).
    static constexpr int kPortBoxLength = 5;
    // The port a box text saves as: its number, above 65535 the largest port; 0 for none.
    static unsigned portFromBox(const std::string& box);

    void LoadSettings(const SettingsFile& cfg);
    void WriteSettings(std::ostream& out) const;
};

} // namespace kelvane
