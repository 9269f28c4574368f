#pragma once
// A session folder as the report reads it: session.json's fields and the
// rows of rounds.csv. Reads only what the record wrote; a damaged or missing
// file gives what could be read and a note.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::report {

struct SessionData {
    std::string folder;
    // session.json's top-level texts and numbers ("version", "start", "how_ended" ...),
    // nested objects flattened with a dot ("host.address", "settings.fpslimit").
    std::map<std::string, std::string> session;
    std::vector<std::string> columns;                  // rounds.csv's header
    std::vector<std::vector<std::string>> rounds;      // its rows
    std::vector<std::string> notes;                    // what could not be read

    std::string field(const std::string& key, const std::string& fallback = "") const;
    // A round's value of `column`; none when missing or not a number.
    std::optional<double> number(std::size_t round, const std::string& column) const;
    std::string text(std::size_t round, const std::string& column) const;
};

SessionData readSession(const std::string& folder);

// RFC 4180 rows of `text` (quoted fields may hold commas, quotes and line breaks).
std::vector<std::vector<std::string>> parseCsv(const std::string& text);
// Flattens a JSON object into `out` (see SessionData::session); false when it is not one.
bool parseJsonObject(const std::string& text, std::map<std::string, std::string>& out);

// The newest session folder under `root` (names sort by start time); empty when none.
std::string newestSession(const std::string& root);

} // namespace kelvane::report
