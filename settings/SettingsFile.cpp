/*
 * Turns settings text into a table of trimmed keys and values and answers typed lookups from it.
 * The constructor has a reader fill a buffer and hands it to parse, which can be called again to
 * lay more text over the same table. Values stay as text; the number, flag and choice lookups
 * interpret them at each call and give the caller's fallback for text they do not accept.
 */
#include "settings/SettingsFile.h"

#include <cstdio>
#include <sys/stat.h>

namespace kelvane {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::string trimSettingText(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

SettingsFile::Reader SettingsFile::diskReader()
{
    return [](const std::string& name, std::string& text) {
        // Only a plain file is a settings file: a FIFO or device would block or never end.
        struct stat info {};
        if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
        std::FILE* f = std::fopen(name.c_str(), "rb");
        if (!f) return false;
        char piece[1024];
        std::size_t n;
        while (text.size() < kMaxFileBytes && (n = std::fread(piece, 1, sizeof piece, f)) > 0)
            text.append(piece, n);
        std::fclose(f);
        return true;
    };
}

SettingsFile::SettingsFile(const std::string& name, const Reader& reader)
{
    std::string text;
    if (!reader || !reader(name, text)) return;
    // A reader may deliver more than the limit. The cut can fall inside a line, and what is left
    // of that line is still parsed.
    if (text.size() > kMaxFileBytes) text.resize(kMaxFileBytes);
    parse(text);
}

void SettingsFile::parse(const std::string& text)
{
    // Editors that save UTF-8 may begin the file with a byte-order mark; it
    // is not part of the first key.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    std::size_t pos = text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
    while (pos < text.size()) {
        // CR and LF each end a line, so CRLF leaves an empty piece between them, which the length
        // test skips.
        std::size_t brk = text.find_first_of("\r\n", pos);
        std::size_t end = brk == std::string::npos ? text.size() : brk;
        if (end > pos) {
            std::string line = text.substr(pos, end - pos);
            // A hash starts a comment anywhere in the line, so a = b#c stores b.
            std::size_t hash = line.find('#');
            if (hash != std::string::npos) line.resize(hash);
            // Only the first equals sign splits, so a = b=c stores b=c under a.
            std::size_t eq = line.find('=');
            if (eq != std::string::npos)
                values_[trimSettingText(line.substr(0, eq))] = trimSettingText(line.substr(eq + 1));
        }
        if (brk == std::string::npos) break;
        pos = brk + 1;
    }
}

std::string SettingsFile::getString(const std::string& key, const std::string& fallback) const
{
    auto it = values_.find(key);
    // A key present with an empty value gives the empty text here, not the fallback, unlike the
    // other lookups.
    return it == values_.end() ? fallback : it->second;
}

std::uint32_t SettingsFile::getUnsigned(const std::string& key, std::uint32_t fallback) const
{
    auto it = values_.find(key);
    if (it == values_.end() || it->second.empty()) return fallback;
    std::uint64_t value = 0;
    for (char c : it->second) {
        if (c < '0' || c > '9') return fallback;
        // The value is at most 0xFFFFFFFF before this step, so the 64-bit product cannot overflow:
        // 4294967295 is kept, 4294967296 gives the fallback.
        value = value * 10 + static_cast<unsigned>(c - '0');
        // A run of digits too long for 32 bits is not a number we can hold.
        if (value > 0xFFFFFFFFull) return fallback;
    }
    return static_cast<std::uint32_t>(value);
}

bool SettingsFile::getBool(const std::string& key, bool fallback) const
{
    static const char* const yes[] = {"y", "yes", "t", "true", "enable", "on", "1"};
    static const char* const no[] = {"n", "no", "f", "false", "disable", "off", "0"};
    // No word has index -1, so a match at index 0 still counts. Case matters: "Yes" gives the
    // fallback.
    if (getChoice(key, yes, 7, -1) >= 0) return true;
    if (getChoice(key, no, 7, -1) >= 0) return false;
    return fallback;
}

int SettingsFile::getChoice(const std::string& key, const char* const* words, int count, int fallback) const
{
    auto it = values_.find(key);
    if (it == values_.end() || it->second.empty()) return fallback;
    for (int i = 0; i < count; ++i)
        if (it->second == words[i]) return i;
    return fallback;
}

void SettingsFile::set(const std::string& key, const std::string& value)
{
    values_[trimSettingText(key)] = trimSettingText(value);
}

void SettingsFile::clear() { values_.clear(); }

} // namespace kelvane
