#pragma once
// Where game.cfg and log.txt live. The game and the configurator both ask
// here, so that they always agree.
//
// A writable program folder holds both, as relative names (the programs
// work in that folder). A read-only one (an installed game) keeps them in
// the user's folders, $XDG_CONFIG_HOME/kelvane/game.cfg and
// $XDG_STATE_HOME/kelvane/log.txt, and a game.cfg in the program folder is
// then read first, as the defaults beneath the user's file.

#include <functional>
#include <string>

#include "settings/SettingsFile.h"

namespace kelvane {

struct SettingsPlace {
    std::string settingsFile;  // the game.cfg that is read last and that a save writes
    std::string defaultsFile;  // read beneath it; empty when there is none
    std::string logFile;
    bool inProgramFolder = true;
};

// Looks a variable of the environment up; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The place for the program folder `programDir`; `env` defaults to the
// process's environment.
SettingsPlace settingsPlace(const std::string& programDir, const EnvironmentLookup& env = nullptr);

// Makes the user's folders of a place outside the program folder. False,
// with the reason in `error`, when one cannot be made.
bool makeSettingsFolders(const SettingsPlace& place, std::string& error);

// A reader that gives game.cfg as the defaults file followed by the user's
// file, so that the user's lines win; every other name goes to `base`.
SettingsFile::Reader placeReader(SettingsFile::Reader base, const SettingsPlace& place);

// One line for the log: where the settings and the log are.
std::string describeSettingsPlace(const SettingsPlace& place);

} // namespace kelvane
