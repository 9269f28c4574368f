#pragma once
// The full-screen message (a condition the user must see; it freezes the
// game) and the status lines of the current frame. Main thread only; the
// shell draws them.

#include <string>
#include <vector>

namespace kelvane {

constexpr std::size_t kMaxStatusLines = 10;

// Replaces the message; 8-bit text, lines split at CR or LF when drawn.
// A fatal message on screen stays: this one is then not shown.
void showMessage(const std::string& text);
// A condition the game cannot run past (no fonts, no course): shown and
// logged, and never replaced by a later message; only the first such stays.
void showFatalMessage(const std::string& text);
bool fatalMessageShown();
// Empties the store, a fatal message too.
void clearMessage();
const std::string& currentMessage();
bool hasMessage();

// Queued for this frame; lines past the tenth are dropped.
void addStatusLine(const std::string& text);
const std::vector<std::string>& statusLines();
void clearStatusLines();

} // namespace kelvane
