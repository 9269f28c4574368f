#pragma once
// The small formats the session record writes: numbers with a dot whatever
// the locale, RFC 4180 fields, tab-separated fields, JSON strings, ISO 8601
// times, and the characters a BIDS label may hold.

#include <chrono>
#include <string>

namespace kelvane::record {

// `value` with `decimals` digits after a dot; "n/a"-free: the caller decides
// how a missing number reads.
std::string decimal(double value, int decimals);

// One CSV field: quoted (inner quotes doubled) when it holds a comma, a quote
// or a line break.
std::string csvField(const std::string& text);

// One TSV field: tabs and line breaks would split the row, so they become blanks;
// an empty text reads "n/a", as BIDS wants for a missing value.
std::string tsvField(const std::string& text);

// A JSON string literal, quotes included.
std::string jsonString(const std::string& text);

// Only BIDS' label characters (ASCII letters and digits); "unknown" when none is left.
std::string bidsLabel(const std::string& text);

using WallClock = std::chrono::system_clock;

// Local time as ISO 8601 with milliseconds and offset: 2026-12-31T10:15:02.250+01:00.
std::string isoTime(WallClock::time_point at);
// Local time as a file name: 2026-12-31T10-15-02.
std::string folderTime(WallClock::time_point at);

} // namespace kelvane::record
