#include "configurator/OptionsPage.h"

#include <algorithm>
#include <ostream>

#include "settings/SettingsKeys.h"

namespace kelvane {

std::string secondsLabel(int seconds) { return std::to_string(seconds) + " secs."; }

std::string trimmedFolder(const std::string& text)
{
    // The settings reader trims blanks and stops at "#" and line ends: a
    // folder is written as it will be read back.
    std::string t = text.substr(0, text.find_first_of("#\r\n"));
    const std::size_t first = t.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return t.substr(first, t.find_last_not_of(" \t") - first + 1);
}

void OptionsPage::LoadSettings(const SettingsFile& cfg)
{
    roundDuration = static_cast<int>(keys::roundDuration.read(cfg));
    sound = keys::sound.read(cfg);
    records = keys::records.read(cfg);
    recordsValues = keys::recordsValues.read(cfg);
    recordsDir = keys::recordsDir.read(cfg);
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
    // Only what differs from the game's default: a file saved with the
    // record as it comes stays the file it always was.
    if (records != keys::records.fallback) keys::records.write(out, records);
    if (recordsValues != keys::recordsValues.fallback) keys::recordsValues.write(out, recordsValues);
    const std::string dir = trimmedFolder(recordsDir);
    if (!dir.empty()) keys::recordsDir.write(out, dir);
    // Off is the default and writes nothing, so the file of the defaults stays as it was.
    if (const unsigned p = portFromBox(operatorPort)) keys::operatorPort.write(out, p);
    if (!operatorBind.empty()) keys::operatorBind.write(out, operatorBind);
    if (!operatorToken.empty()) keys::operatorToken.write(out, operatorToken);
}

} // namespace kelvane
