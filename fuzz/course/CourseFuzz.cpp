// A course file of any bytes, read as the course loader reads one: the text
// (at most what the store reads of a file) parsed into a settings table, then
// the scene file and the grass texture taken from it. The engine only opens
// the files those name, so this part runs without it.
//
// The keys must come out as a plain model of the file syntax gives them:
// lines end at CR or LF, "#" starts a comment, the first "=" splits, key and
// value are trimmed of blanks, the last line of a key wins.
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The value the file gives `key`; `found` false when no line sets it.
std::string modelValue(const std::string& text, const std::string& key, bool& found)
{
    found = false;
    std::string value, line;
    auto endLine = [&] {
        const std::string code = line.substr(0, line.find('#'));
        const std::size_t eq = code.find('=');
        if (eq != std::string::npos && trimmed(code.substr(0, eq)) == key) {
            found = true;
            value = trimmed(code.substr(eq + 1));
        }
        line.clear();
    };
    for (char c : text) {
        if (c == '\r' || c == '\n') endLine();
        else line.push_back(c);
    }
    endLine();
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.size() > kelvane::SettingsFile::kMaxFileBytes) text.resize(kelvane::SettingsFile::kMaxFileBytes);
    kelvane::SettingsFile course;
    course.parse(text);

    const std::string scene = "terrain/" + kelvane::keys::terrain.read(course);
    const std::string grass = kelvane::keys::grassTexture.read(course);

    bool found;
    const std::string terrain = modelValue(text, "terrain", found);
    if (course.has("terrain") != found) __builtin_trap();
    if (scene != "terrain/" + (found ? terrain : std::string("level0.irr"))) __builtin_trap();
    const std::string texture = modelValue(text, "grass_texture", found);
    if (grass != (found ? texture : std::string("materials/grass.png"))) __builtin_trap();
    return 0;
}
