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
    operatorPort = std::to_string(keys::operatorPort.read(cfg));
    // Only what the file holds: an absent key must stay absent, so a file
    // without these keys saves as it did before they existed.
    operatorBind = cfg.getString(keys::operatorBind.name, "");
    operatorToken = cfg.getString(keys::operatorToken.name, "");
}

unsigned OptionsPage::portFromBox(const std::string& box)
{
    unsigned long v = 0;
    for (char c : box.substr(0, kPortBoxLength)) {
        if (c < '0' || c > '9') break;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    return static_cast<unsigned>(std::min<unsigned long>(v, 65535));
}

void OptionsPage::WriteSettings(std::ostream& out) const
{
    keys::roundDuration.write(out, static_cast<std::uint32_t>(std::max(roundDuration, 0)));
    keys::sound.write(out, sound);
    // Off is the default and writes nothing, so the file of the defaults stays as it was.
    if (const unsigned p = portFromBox(operatorPort)) keys::operatorPort.write(out, p);
    if (!operatorBind.empty()) keys::operatorBind.write(out, operatorBind);
    if (!operatorToken.empty()) keys::operatorToken.write(out, operatorToken);
}

} // namespace kelvane
