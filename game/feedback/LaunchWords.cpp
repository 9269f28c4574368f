/*
 * Turns command-line words into changes of the settings, one word after another, so a later word
 * overrides an earlier one for the same key. Matching ignores case, and a word that matches
 * nothing is passed over.
 */
#include "game/feedback/LaunchWords.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace kelvane {
namespace {

bool hasPrefix(const char* word, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    // The word must be longer than the prefix: a bare "PORT=" does not match and so leaves the
    // setting as it is.
    return std::strlen(word) > n && strncasecmp(word, prefix, n) == 0;
}

} // namespace

void applyLaunchWords(const char* const* words, int count, SettingsFile& settings)
{
    for (int i = 0; i < count; ++i) {
        const char* word = words[i];
        if (!word) continue;
        if (*word == '-') ++word;
        if (strcasecmp(word, "NEW") == 0) settings.set(keys::legacyCompat.name, "off");
        if (hasPrefix(word, "COMM")) {
            settings.set(keys::commPort.name, word + 4);
            // Naming a port also drops the recorded data file, which would otherwise take the
            // place of the live link.
            settings.set(keys::hovexDatafile.name, "");
        }
        if (hasPrefix(word, "PORT=")) settings.set(keys::port.name, word + 5);
        if (hasPrefix(word, "ENET=")) {
            settings.set(keys::hostname.name, word + 5);
            settings.set(keys::hovexDatafile.name, "");
        }
        if (hasPrefix(word, "SECONDARY=")) {
            settings.set(keys::display.name, keys::display.word(DisplayMode::FullCoords));
            settings.set(keys::displaySize.name, word + 10);
        }
        if (strcasecmp(word, "WIN") == 0) settings.set(keys::display.name, keys::display.word(DisplayMode::Windowed));
    }
}

} // namespace kelvane
