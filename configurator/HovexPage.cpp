#include "configurator/HovexPage.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>

#include "settings/ComPorts.h"
#include "settings/SettingsKeys.h"

namespace kelvane {
namespace {

// Longer host names are cut; DNS names cannot be longer than this anyway.
constexpr std::size_t kMaxHostName = 126;
// Port list entries this long are not "COM<n>" names.
constexpr std::size_t kMaxPortEntry = 32;

std::string withoutLineBreaks(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    return text;
}

} // namespace

void HovexPage::LoadSettings(const SettingsFile& cfg, const PortProbe& portExists)
{
    // The boxes are filled before the mode is set: filling them counts as
    // typing, which selects Ethernet, and the mode below must win.
    hostname = keys::hostname.read(cfg);
    port = std::to_string(keys::port.readRaw(cfg));
    legacyCompat = keys::legacyCompat.read(cfg);

    std::uint32_t wanted = keys::commPort.readRaw(cfg);
    const bool configured = wanted != 0;
    if (!configured) wanted = 1;
    ports.clear();
    selectedPort = -1;
    bool found = false;
    for (int n = kFirstComPort; n <= kLastComPort; ++n) {
        if (!portExists || !portExists(n)) continue;
        if (static_cast<std::uint32_t>(n) == wanted) {
            selectedPort = static_cast<int>(ports.size());
            found = true;
        }
        ports.push_back("COM" + std::to_string(n));
    }
    if (!found && !ports.empty()) selectedPort = 0;

    dataFile = keys::hovexDatafile.read(cfg);

    if (!dataFile.empty()) mode = HovexMode::FilePlayback;
    else if (found && configured) mode = HovexMode::CommPort;
    else mode = HovexMode::Ethernet;
}

int HovexPage::portFromBox(const std::string& box)
{
    std::istringstream in(box.substr(0, kPortBoxLength));
    int value = 0;
    if (!(in >> value)) return 5510;
    return std::clamp(value, 1, 65535);
}

void HovexPage::WriteSettings(std::ostream& out) const
{
    out << "eeg_source = hovex\n";
    switch (mode) {
    case HovexMode::CommPort: {
        std::string entry;
        if (!ports.empty()) entry = ports[selectedPort >= 0 && selectedPort < static_cast<int>(ports.size()) ? selectedPort : 0];
        if (entry.size() >= kMaxPortEntry) entry.clear();
        if (entry.compare(0, 3, "COM") == 0) entry.erase(0, 3);
        out << "comm_port = " << entry << "\n";
        break;
    }
    case HovexMode::FilePlayback:
        out << "hovex_datafile = " << withoutLineBreaks(dataFile) << "\n";
        break;
    case HovexMode::Ethernet:
        // A line break here would end the line and start another key.
        out << "hostname = " << withoutLineBreaks(hostname.substr(0, kMaxHostName)) << "\n";
        out << "port = " << portFromBox(port) << "\n";
        break;
    case HovexMode::None:
        break;
    }
    out << "legacy_compat = " << (legacyCompat ? "on" : "off") << "\n";
}

std::string MakeRelativePath(const std::string& base, const std::string& path)
{
    // Paths with backslashes come from Windows, where names ignore case.
    const bool windows = path.find('\\') != std::string::npos;
    const char sep = windows ? '\\' : '/';

    auto split = [](const std::string& text) {
        std::vector<std::string> pieces(1);
        for (char c : text) {
            if (c == '/' || c == '\\') pieces.emplace_back();
            else pieces.back() += c;
        }
        return pieces;
    };
    auto same = [windows](const std::string& a, const std::string& b) {
        if (!windows) return a == b;
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    };

    const std::vector<std::string> from = split(base);
    const std::vector<std::string> to = split(path);
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && same(from[common], to[common])) ++common;
    if (common == 0) return path;

    std::string result;
    for (std::size_t i = common; i < from.size(); ++i)
        if (!from[i].empty()) result += std::string("..") + sep;
    for (std::size_t i = common; i < to.size(); ++i) {
        result += to[i];
        if (i + 1 < to.size()) result += sep;
    }
    return result;
}

} // namespace kelvane
