#pragma once
// Token and value readers shared by every block reader. Keys are found
// anywhere in the line (substring test); missing or non-numeric values read
// as zero, as the C library's atoi and atof give them.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace kelvane::ase {

// Characters replaced in quoted values: a backslash is doubled, any other
// character of the set becomes "_".
extern const char* const kNameSet;     // node, material, map and group names
extern const char* const kPathSet;     // parents, bitmaps, helper classes, scene files
extern const char* const kCommentSet;  // the export comment

// Skips blanks and tabs from `pos`; the token runs up to the next blank,
// tab, CR, LF or the end of the line; `pos` is left on that character.
std::string nextToken(const char* line, std::size_t& pos);

// atoi / atof of a token without the C library's undefined cases (values
// out of range are clamped, not undefined).
int toInt(const std::string& token);
float toFloat(const std::string& token);

bool readInts(const char* line, const char* key, int count, int* out, std::size_t start = 0);
bool readFloats(const char* line, const char* key, int count, float* out, std::size_t start = 0);
bool readWord(const char* line, const char* key, std::string& out, std::size_t start = 0);
// The text between the first double quote at or after the key and the next
// one. Without an opening quote the value is empty; without a closing quote
// it runs to the end of the line.
bool readQuoted(const char* line, const char* key, std::string& out, const char* set, std::size_t start = 0);
void readVec3(const char* line, std::size_t& pos, float* out);
void readIntList(const std::string& text, std::vector<int>& out);

void replaceChars(std::string& value, const char* set);

// The position of `word` among `words` (compared exactly), or -1.
int wordCode(const std::string& word, std::initializer_list<const char*> words);

// true when `line` holds `key`.
inline bool has(const char* line, const char* key);

} // namespace kelvane::ase

#include <cstring>

inline bool kelvane::ase::has(const char* line, const char* key) { return std::strstr(line, key) != nullptr; }
