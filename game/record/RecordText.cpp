/*
 * Formats numbers, text and times for the record's files. Each text function applies the rules of
 * one target format, so a value has to go through the one that matches its file. The functions
 * keep no state between calls, and the time functions use the local time zone.
 */
#include "game/record/RecordText.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace kelvane::record {
namespace {

std::tm localTm(WallClock::time_point at)
{
    const std::time_t t = WallClock::to_time_t(at);
    std::tm local{};
    // Fills the caller's own struct, where plain localtime would return a buffer shared between
    // calls.
    localtime_r(&t, &local);
    return local;
}

} // namespace

std::string decimal(double value, int decimals)
{
    // to_chars ignores the locale: a German desktop still writes 0.5.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A value too long for the buffer, such as 1e70 written out in full, ends up here.
    if (result.ec != std::errc()) return "0";
    std::string text(buffer, result.ptr);
    // Drops the sign of a value rounded to zero: -0.04 with one decimal becomes "0.0", not "-0.0".
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string tsvField(const std::string& text)
{
    if (text.empty()) return "n/a";
    std::string out = text;
    // Tabs and line ends are replaced because this format has no quoting; one left in would start
    // a new column or row.
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, so that bytes of UTF-8 text from 0x80 up do not turn negative and fall under the
    // control character test.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

// "Sub-01_a" becomes "Sub01a". Different texts can therefore yield the same label.
std::string bidsLabel(const std::string& text)
{
    std::string out;
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
    if (out.size() > 64) out.resize(64);
    return out.empty() ? "unknown" : out;
}

std::string isoTime(WallClock::time_point at)
{
    const std::tm local = localTm(at);
    char base[32];
    std::strftime(base, sizeof base, "%Y-%m-%dT%H:%M:%S", &local);
    // Negative for times before 1970, where -250 is written as 750 below.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
    // Minutes from UTC. The sign is printed separately, so -210 splits into 3 and 30 and reads
    // -03:30.
    const long offset = local.tm_gmtoff / 60;
    char out[64];
    std::snprintf(out, sizeof out, "%s.%03d%c%02ld:%02ld", base, static_cast<int>(ms < 0 ? ms + 1000 : ms),
                  offset < 0 ? '-' : '+', (offset < 0 ? -offset : offset) / 60, (offset < 0 ? -offset : offset) % 60);
    return out;
}

std::string folderTime(WallClock::time_point at)
{
    const std::tm local = localTm(at);
    char out[32];
    // Hyphens stand in for the colons, which some file systems refuse in names.
    std::strftime(out, sizeof out, "%Y-%m-%dT%H-%M-%S", &local);
    return out;
}

} // namespace kelvane::record
