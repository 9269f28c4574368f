#pragma once
// The words with which the host starts the game (NEW, COMM<n>, PORT=, ENET=,
// SECONDARY=, WIN), applied in order to the settings in memory.

namespace kelvane {

class SettingsFile;

void applyLaunchWords(const char* const* words, int count, SettingsFile& settings);

} // namespace kelvane
