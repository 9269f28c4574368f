// The host's launch words, any bytes: the input is split at NUL bytes into
// words, as the command line hands them over. The settings they leave must
// be those of a plain model of the word table: one leading "-" skipped,
// letter case ignored, the whole-word and longer-than-prefix rules, later
// words winning, values trimmed as the settings store trims.
#include "game/feedback/LaunchWords.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::map<std::string, std::string> model(const std::vector<std::string>& words)
{
    std::map<std::string, std::string> set;
    for (std::string w : words) {
        if (!w.empty() && w[0] == '-') w.erase(0, 1);
        const std::string l = lower(w);
        auto prefixed = [&](const std::string& p) { return l.size() > p.size() && l.compare(0, p.size(), p) == 0; };
        auto rest = [&](std::size_t n) { return kelvane::trimSettingText(w.substr(n)); };
        if (l == "new") set["legacy_compat"] = "off";
        if (prefixed("comm")) {
            set["comm_port"] = rest(4);
            set["hovex_datafile"] = "";
        }
        if (prefixed("port=")) set["port"] = rest(5);
        if (prefixed("enet=")) {
            set["hostname"] = rest(5);
            set["hovex_datafile"] = "";
        }
        if (prefixed("secondary=")) {
            set["display"] = "full-coords";
            set["display_size"] = rest(10);
        }
        if (l == "win") set["display"] = "windowed";
    }
    return set;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words;
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            words.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());

    kelvane::SettingsFile settings;
    kelvane::applyLaunchWords(argv.data(), static_cast<int>(argv.size()), settings);

    const std::map<std::string, std::string> want = model(words);
    for (const char* key : {"legacy_compat", "comm_port", "port", "hostname", "hovex_datafile", "display",
                            "display_size"}) {
        const auto it = want.find(key);
        if (settings.has(key) != (it != want.end())) __builtin_trap();
        if (it != want.end() && settings.getString(key, "<none>") != it->second) __builtin_trap();
    }
    // What start-up then reads from them.
    (void)kelvane::keys::port.read(settings);
    (void)kelvane::keys::commPort.read(settings);
    (void)kelvane::keys::legacyCompat.read(settings);
    (void)kelvane::keys::display.read(settings);
    return 0;
}
