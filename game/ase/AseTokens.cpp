/*
 * Finds keys in a text line and converts what follows them. The keyed readers locate the key
 * through after, then pull tokens with nextToken, which moves a shared position along the line.
 * They return false and leave the output alone when the key is absent. A key that is present
 * counts as a match even if its values are missing, so callers can use the result to choose a
 * branch.
 */
#include "game/ase/AseTokens.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kelvane::ase {

const char* const kNameSet = ".:,*+-~#\\ ";
const char* const kPathSet = "#\\";
const char* const kCommentSet = "#";

namespace {

bool endsToken(char c) { return c == '\0' || c == '\n' || c == '\r' || c == ' ' || c == '\t'; }

// Position just past `key` in `line` (searched from `start`), or npos.
std::size_t after(const char* line, const char* key, std::size_t start)
{
    // A start past the terminator would make strstr read outside the line; one exactly on it is
    // allowed and searches an empty string.
    if (start > std::strlen(line)) return std::string::npos;
    const char* found = std::strstr(line + start, key);
    if (!found) return std::string::npos;
    return static_cast<std::size_t>(found - line) + std::strlen(key);
}

} // namespace

// At the end of the line this returns an empty token and leaves the position on the terminator, so
// repeated calls are harmless.
std::string nextToken(const char* line, std::size_t& pos)
{
    while (line[pos] == ' ' || line[pos] == '\t') ++pos;
    const std::size_t begin = pos;
    while (!endsToken(line[pos])) ++pos;
    return std::string(line + begin, pos - begin);
}

int toInt(const std::string& token)
{
    errno = 0;
    const long v = std::strtol(token.c_str(), nullptr, 10);
    // Where long is wider than int, strtol can return a value int cannot hold: 3000000000 becomes
    // 2147483647 here. Trailing text is ignored, so "12abc" gives 12.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

float toFloat(const std::string& token) { return std::strtof(token.c_str(), nullptr); }

bool readInts(const char* line, const char* key, int count, int* out, std::size_t start)
{
    std::size_t pos = after(line, key, start);
    if (pos == std::string::npos) return false;
    // All count elements are written. "KEY 5" read with a count of 3 gives 5, 0, 0, because the
    // empty tokens convert to 0.
    for (int i = 0; i < count; ++i) out[i] = toInt(nextToken(line, pos));
    return true;
}

bool readFloats(const char* line, const char* key, int count, float* out, std::size_t start)
{
    std::size_t pos = after(line, key, start);
    if (pos == std::string::npos) return false;
    for (int i = 0; i < count; ++i) out[i] = toFloat(nextToken(line, pos));
    return true;
}

bool readWord(const char* line, const char* key, std::string& out, std::size_t start)
{
    std::size_t pos = after(line, key, start);
    if (pos == std::string::npos) return false;
    out = nextToken(line, pos);
    return true;
}

bool readQuoted(const char* line, const char* key, std::string& out, const char* set, std::size_t start)
{
    std::size_t pos = after(line, key, start);
    if (pos == std::string::npos) return false;
    // The search goes back to the start of the key, as pos already lies just past it.
    const char* open = std::strchr(line + pos - std::strlen(key), '"');
    if (!open) {
        // A key without a quoted value still counts as found, and clearing the output keeps an
        // earlier value from surviving.
        out.clear();
        return true;
    }
    const char* close = std::strchr(open + 1, '"');
    if (close) {
        out.assign(open + 1, close);
    } else {
        const char* end = open + 1 + std::strcspn(open + 1, "\r\n");
        out.assign(open + 1, end);
    }
    if (set) replaceChars(out, set);
    return true;
}

void readVec3(const char* line, std::size_t& pos, float* out)
{
    for (int i = 0; i < 3; ++i) out[i] = toFloat(nextToken(line, pos));
}

void readIntList(const std::string& text, std::vector<int>& out)
{
    // Empty pieces are skipped, so "4,,7," appends 4 and 7, but a piece of only blanks is not
    // empty and appends 0. Existing elements of the output stay.
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t comma = text.find(',', begin);
        if (comma == std::string::npos) comma = text.size();
        if (comma > begin) out.push_back(toInt(text.substr(begin, comma - begin)));
        begin = comma + 1;
    }
}

void replaceChars(std::string& value, const char* set)
{
    for (const char* c = set; *c; ++c) {
        if (*c == '\\') {
            // Building a second string keeps the added backslashes from being visited and doubled
            // again.
            std::string doubled;
            doubled.reserve(value.size());
            for (char v : value) {
                doubled += v;
                if (v == '\\') doubled += '\\';
            }
            value.swap(doubled);
        } else {
            for (char& v : value)
                if (v == *c) v = '_';
        }
    }
}

int wordCode(const std::string& word, std::initializer_list<const char*> words)
{
    int code = 0;
    for (const char* w : words) {
        if (word == w) return code;
        ++code;
    }
    return -1;
}

} // namespace kelvane::ase
