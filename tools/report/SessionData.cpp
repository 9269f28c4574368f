/*
 * Loads a session folder into a SessionData and answers lookups on it. readSession reads each file
 * whole, hands session.json to the Json reader and rounds.csv to parseCsv, and records problems as
 * notes instead of failing. Values stay text in both stores; number converts a cell only when
 * asked. newestSession works apart from this and merely picks a folder whose path can then be
 * given to readSession.
 */
#include "tools/report/SessionData.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace kelvane::report {
namespace {

// False only when the file can't be opened, and then `out` is left as it was. An empty file counts
// as read and gives an empty text.
bool readText(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A small reader for the JSON the record writes: objects, arrays, strings,
// numbers, true, false, null. Arrays are kept as their items joined by ", ".
class Json {
public:
    explicit Json(const std::string& text) : s_(text) {}

    // Reads one object and calls itself for nested ones, passing the path so far as prefix: an
    // "address" inside "host" is stored as "host.address". On a syntax error it returns false, but
    // the fields stored before it remain in `out`. A repeated key keeps its last value.
    bool object(const std::string& prefix, std::map<std::string, std::string>& out)
    {
        if (!eat('{')) return false;
        if (eat('}')) return true;
        do {
            std::string key;
            if (!string(key) || !eat(':')) return false;
            const std::string name = prefix.empty() ? key : prefix + "." + key;
            // peek does not step over white space, so this must come before it.
            skip();
            if (peek() == '{') {
                if (!object(name, out)) return false;
            } else {
                std::string value;
                if (!scalarOrArray(value)) return false;
                out[name] = value;
            }
        } while (eat(','));
        return eat('}');
    }

    // Lets the caller reject text that follows the closing brace.
    bool atEnd()
    {
        skip();
        return i_ == s_.size();
    }

private:
    void skip()
    {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    // Gives a zero byte at the end, so callers need no bounds check of their own.
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    // Steps over white space even when the character does not match; the position then stands on
    // the next token, ready for another try.
    bool eat(char c)
    {
        skip();
        if (peek() != c) return false;
        ++i_;
        return true;
    }
    // Undoes the escapes while copying. An escaped quote is consumed together with its backslash,
    // so it does not end the loop.
    bool string(std::string& out)
    {
        if (!eat('"')) return false;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c == '\\' && i_ < s_.size()) {
                const char e = s_[i_++];
                switch (e) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case 'r': c = '\r'; break;
                case 'u':
                    if (i_ + 4 > s_.size()) return false;
                    c = static_cast<char>(std::strtol(s_.substr(i_, 4).c_str(), nullptr, 16) & 0x7f);
                    i_ += 4;
                    break;
                default: c = e;
                }
            }
            out += c;
        }
        // True when the loop stopped on the closing quote, which is then stepped over; false when
        // the text ran out first.
        return i_++ < s_.size();
    }
    // Reads any value into one text. Nested arrays flatten as well: [1, [2, 3]] becomes "1, 2, 3".
    bool scalarOrArray(std::string& out)
    {
        skip();
        if (peek() == '"') return string(out);
        if (peek() == '[') {
            ++i_;
            if (eat(']')) return true;
            do {
                std::string item;
                if (!scalarOrArray(item)) return false;
                out += (out.empty() ? "" : ", ") + item;
            } while (eat(','));
            return eat(']');
        }
        // Reached only for objects inside an array, as object handles the others itself. It is
        // parsed to get past it, and its fields are dropped.
        if (peek() == '{') {
            std::map<std::string, std::string> ignored;
            return object("", ignored);
        }
        const std::size_t from = i_;
        // Takes numbers and words as written, without checking their form; "-1.5e+3" stays that
        // text.
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' ||
                                  s_[i_] == '-' || s_[i_] == '+'))
            ++i_;
        out = s_.substr(from, i_ - from);
        // An empty text makes field return its fallback, just as for a missing key.
        if (out == "null") out.clear();
        // Nothing consumed means no value stood here, as with a stray comma.
        return i_ > from;
    }

    // A reference, not a copy: the text must outlive the reader.
    const std::string& s_;
    std::size_t i_ = 0;
};

} // namespace

// Goes through the text once, building the current row's last field. Inside quotes, commas and
// line breaks are plain content. The line a,"b,""c""" gives two fields: a and b,"c".
std::vector<std::vector<std::string>> parseCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row(1);
    // `any` tells a blank line, which gives no row, from one with content. A comma or an opening
    // quote is enough to set it, so a line of just "" is a row with one empty field.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote stands for one; the extra step keeps the second from being taken as
            // the closing quote.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') row.back() += '"', ++i;
            else if (c == '"') quoted = false;
            else row.back() += c;
            continue;
        }
        if (c == '"') quoted = any = true;
        else if (c == ',') row.emplace_back(), any = true;
        else if (c == '\r') continue;
        else if (c == '\n') {
            if (any) rows.push_back(row);
            // Each row starts with one empty field, so row.back() is valid at all times.
            row.assign(1, std::string());
            any = false;
        } else row.back() += c, any = true;
    }
    // The last line may lack its line break.
    if (any) rows.push_back(row);
    return rows;
}

bool parseJsonObject(const std::string& text, std::map<std::string, std::string>& out)
{
    Json json(text);
    return json.object("", out) && json.atEnd();
}

// A key that is present but empty counts as missing and gives the fallback.
std::string SessionData::field(const std::string& key, const std::string& fallback) const
{
    const auto it = session.find(key);
    return it == session.end() || it->second.empty() ? fallback : it->second;
}

// Finds the column by its header name, so the order of columns in the file does not matter. An
// unknown column or a round out of range gives an empty text.
std::string SessionData::text(std::size_t round, const std::string& column) const
{
    const auto it = std::find(columns.begin(), columns.end(), column);
    if (it == columns.end() || round >= rounds.size()) return "";
    const std::size_t c = static_cast<std::size_t>(it - columns.begin());
    return c < rounds[round].size() ? rounds[round][c] : "";
}

std::optional<double> SessionData::number(std::size_t round, const std::string& column) const
{
    const std::string t = text(round, column);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole cell must be a number: "12" gives 12, while "12 s" gives none.
    if (end == t.c_str() || *end != '\0') return std::nullopt;
    return v;
}

// A missing session.json does not keep the rounds from being read, and a broken one still
// contributes the fields stored before the error.
SessionData readSession(const std::string& folder)
{
    SessionData d;
    d.folder = folder;
    std::string text;
    if (!readText(folder + "/session.json", text)) d.notes.push_back("session.json is missing.");
    else if (!parseJsonObject(text, d.session)) d.notes.push_back("session.json could not be read whole.");
    if (!readText(folder + "/rounds.csv", text)) {
        d.notes.push_back("rounds.csv is missing.");
        return d;
    }
    auto rows = parseCsv(text);
    // A rounds.csv without any row leaves columns and rounds empty and adds no note.
    if (rows.empty()) return d;
    d.columns = rows.front();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // A row with a field too many or too few can't be matched to the header, so it is dropped
        // with a note. Row 1 in the notes is the first one below the header.
        if (rows[i].size() != d.columns.size()) {
            d.notes.push_back("Row " + std::to_string(i) + " of rounds.csv has " + std::to_string(rows[i].size()) +
                              " fields, not " + std::to_string(d.columns.size()) + "; left out.");
            continue;
        }
        d.rounds.push_back(rows[i]);
    }
    return d;
}

// Keeps the greatest name in one pass over the folder, since readdir promises no order.
std::string newestSession(const std::string& root)
{
    std::string newest;
    DIR* dir = ::opendir(root.c_str());
    if (!dir) return "";
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // 2026-12-31T10-15-02, perhaps with a -2 after it.
        if (name.size() < 19 || !std::isdigit(static_cast<unsigned char>(name[0])) || name[10] != 'T') continue;
        struct stat st {};
        // Only a folder that holds a session.json counts as a session.
        if (::stat((root + "/" + name + "/session.json").c_str(), &st) != 0) continue;
        // "-2" sorts before "-10" wrongly only after nine sessions in one second.
        if (name > newest) newest = name;
    }
    ::closedir(dir);
    return newest.empty() ? "" : root + "/" + newest;
}

} // namespace kelvane::report
