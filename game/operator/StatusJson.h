#pragma once
// /status.json: the snapshot for scripts and for the page itself. The fields
// are listed in docs/operator.md.

#include <string>

#include "game/operator/OperatorHistory.h"
#include "game/operator/OperatorSnapshot.h"

namespace kelvane {

// A JSON string literal, quotes included: control characters, quotes and
// backslashes escaped, and bytes that are not UTF-8 replaced, so any text the
// game holds (a course or file name) gives valid JSON.
std::string jsonString(const std::string& text);

// The "history" member's value: {"seconds_ago": [...], "values": [[...] x4], "thresholds": [...]}.
std::string historyJson(const OperatorHistory& history, double nowSeconds);

struct StatusExtras {
    double snapshotAgeSeconds = -1.0; // negative: the game has handed nothing over yet
    bool markAvailable = false;
    unsigned long sequence = 0;       // counts the snapshots handed over
};

// The whole document; `historyMember` is historyJson's text (kept apart so the
// server renders it once per snapshot, not once per request).
std::string statusJson(const OperatorSnapshot& snapshot, const StatusExtras& extras, const std::string& historyMember);

} // namespace kelvane
