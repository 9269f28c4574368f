// The configurator's read-save round trip on any game.cfg: what a save of
// the file it read holds is what the game reads back, and reading and saving
// that again writes the same file.
#include "configurator/ConfiguratorPages.h"
#include "settings/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using kelvane::ConfiguratorPages;
using kelvane::PixelSize;
using kelvane::SettingsFile;

void check(bool holds, const char* what, const std::string& saved)
{
    if (holds) return;
    std::fprintf(stderr, "round trip: %s\n--- saved ---\n%s", what, saved.c_str());
    std::abort();
}

SettingsFile read(const std::string& text)
{
    SettingsFile f;
    f.parse(text);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5) return 0;
    static const PixelSize screens[] = {{0, 0}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}};
    const PixelSize screen = screens[data[0] % (sizeof screens / sizeof screens[0])];
    const std::uint32_t present = data[1] | data[2] << 8 | data[3] << 16 | static_cast<std::uint32_t>(data[4]) << 24;
    const kelvane::SystemProbes probes{[screen] { return screen; },
                                       [present](int n) { return n >= 1 && n <= 32 && (present >> (n - 1) & 1u); }};

    ConfiguratorPages first;
    first.LoadSettings(read(std::string(reinterpret_cast<const char*>(data + 5), size - 5)), probes);
    check(first.hovex.refusal().empty(), "a file that was read cannot be saved", "");
    const std::string saved = first.fileText();

    // Every line is "key = value", each key once, and the game reads each value as written.
    const SettingsFile back = read(saved);
    std::set<std::string> keys;
    std::size_t pos = 0;
    while (pos < saved.size()) {
        const std::size_t end = saved.find('\n', pos);
        check(end != std::string::npos, "a line without its line end", saved);
        const std::string line = saved.substr(pos, end - pos);
        const std::size_t eq = line.find(" = ");
        check(eq != std::string::npos && eq > 0, "a line that is not key = value", saved);
        const std::string key = line.substr(0, eq), value = line.substr(eq + 3);
        check(keys.insert(key).second, "a key written twice", saved);
        check(line.find_first_of("\r#") == std::string::npos, "a comment sign or carriage return", saved);
        check(back.getString(key, "\x01") == value, "a value the game reads differently", saved);
        pos = end + 1;
    }

    ConfiguratorPages second;
    second.LoadSettings(back, probes);
    check(second.fileText() == saved, "a second save writes another file", saved);
    return 0;
}
