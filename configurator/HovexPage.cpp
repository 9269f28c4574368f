/*
 * Turns the connection settings into the state of one page and back. LoadSettings fills the boxes
 * and the port list, then infers the mode from the values it read; WriteSettings writes the
 * connection keys of one mode. Ask refusal() before saving, because WriteSettings cleans or
 * replaces values without reporting it. Loading, checking and saving share hostNameToSave, so they
 * agree on the name kept. MakeRelativePath works on path text alone and does not look at the disk.
 */
#include "configurator/HovexPage.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>

#include "settings/ComPorts.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace kelvane {
namespace {

// Port list entries this long are not "COM<n>" names.
constexpr std::size_t kMaxPortEntry = 32;
// The TCP port range.
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;

// Joins the parts around a break: "a\nb" becomes "ab".
std::string withoutLineBreaks(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    return text;
}

// The number of a "COM<n>" entry, or 0 when it names no port.
std::uint32_t portNumber(const std::string& entry)
{
    if (entry.size() >= kMaxPortEntry || entry.compare(0, 3, "COM") != 0 || entry.size() == 3) return 0;
    std::uint32_t n = 0;
    for (std::size_t i = 3; i < entry.size(); ++i) {
        if (entry[i] < '0' || entry[i] > '9') return 0;
        n = n * 10 + static_cast<std::uint32_t>(entry[i] - '0');
    }
    return n;
}

const char* const kCommentSignReason =
    "\"#\" starts a comment in game.cfg, so the game would read it only up to the \"#\".";

} // namespace

std::string HovexPage::hostNameToSave(const std::string& box)
{
    // Trimmed twice: first so that leading blanks don't use up the length limit, then because the
    // cut itself can leave a blank at the end.
    return trimSettingText(trimSettingText(withoutLineBreaks(box)).substr(0, kMaxHostName));
}

void HovexPage::LoadSettings(const SettingsFile& cfg, const PortProbe& portExists)
{
    // The boxes are filled before the mode is set: filling them counts as
    // typing, which selects Ethernet, and the mode below must win.
    hostname = hostNameToSave(keys::hostname.read(cfg));
    port = std::to_string(keys::port.readRaw(cfg));
    legacyCompat = keys::legacyCompat.read(cfg);

    std::uint32_t wanted = keys::commPort.readRaw(cfg);
    // Decided before 0 becomes 1 below, so a port of 0 makes COM1 the preferred entry without
    // selecting serial mode.
    const bool configured = wanted >= kFirstComPort && wanted <= kLastComPort;
    if (wanted == 0) wanted = 1;
    ports.clear();
    selectedPort = -1;
    absentPort = -1;
    bool found = false;
    for (int n = kFirstComPort; n <= kLastComPort; ++n) {
        const bool isWanted = static_cast<std::uint32_t>(n) == wanted;
        // An empty probe counts as no port present; calling it would throw.
        const bool present = portExists && portExists(n);
        // An unplugged adapter keeps its place in the list, so a save keeps it.
        if (!present && !(isWanted && configured)) continue;
        if (isWanted) {
            // The size before push_back is the index this entry is about to get.
            selectedPort = static_cast<int>(ports.size());
            found = true;
            if (!present) absentPort = selectedPort;
        }
        ports.push_back("COM" + std::to_string(n));
    }
    // The wanted port is not listed, so the lowest one present is preselected.
    if (!found && !ports.empty()) selectedPort = 0;

    dataFile = keys::hovexDatafile.read(cfg);

    // A playback file outranks a configured port when the settings hold both.
    if (!dataFile.empty()) mode = HovexMode::FilePlayback;
    else if (configured) mode = HovexMode::CommPort;
    else mode = HovexMode::Ethernet;
}

std::string HovexPage::portEntryText(std::size_t i) const
{
    if (i >= ports.size()) return {};
    return static_cast<int>(i) == absentPort ? ports[i] + " (not present)" : ports[i];
}

int HovexPage::portFromBox(const std::string& box)
{
    // "80ab" gives 80, "0" is raised to 1, "99999" is lowered to 65535, and "abc" gives the
    // fallback. Cutting to five characters first keeps the number well within an int.
    std::istringstream in(box.substr(0, kPortBoxLength));
    int value = 0;
    if (!(in >> value)) return static_cast<int>(keys::port.fallback);
    return std::clamp(value, kLowestPort, kHighestPort);
}

std::string HovexPage::playbackPathRefusal(const std::string& path)
{
    if (path.find('#') != std::string::npos)
        return "The playback file \"" + path + "\" cannot be used: " + kCommentSignReason +
               " Rename the file or its folder.";
    // A path with blanks at its ends is refused, not trimmed, because the trimmed text would name
    // a different file.
    if (path != trimSettingText(path))
        return "The playback file \"" + path +
               "\" cannot be used: game.cfg drops blanks at the ends of a value. Rename the file.";
    return {};
}

std::string HovexPage::refusal() const
{
    // Host name and path are checked in the form WriteSettings gives them, so a "#" past the host
    // name limit does not block a save. The port box needs no check, as portFromBox turns any text
    // into a valid port.
    switch (mode) {
    case HovexMode::Ethernet:
        if (hostNameToSave(hostname).find('#') != std::string::npos)
            return "The host name \"" + hostname + "\" cannot be saved: " + kCommentSignReason;
        break;
    case HovexMode::CommPort:
        if (selectedPortNumber() == 0)
            return "\"COMM Port:\" is chosen but this computer has no serial port to name. "
                   "Choose \"Ethernet:\" or \"File Playback:\", or plug in the serial adapter and start again.";
        break;
    case HovexMode::FilePlayback: return playbackPathRefusal(withoutLineBreaks(dataFile));
    case HovexMode::None: break;
    }
    return {};
}

std::uint32_t HovexPage::selectedPortNumber() const
{
    if (ports.empty()) return 0;
    // An index outside the list, -1 included, falls back to the first entry.
    return portNumber(ports[selectedPort >= 0 && selectedPort < static_cast<int>(ports.size()) ? selectedPort : 0]);
}

void HovexPage::WriteSettings(std::ostream& out) const
{
    keys::eegSource.write(out, keys::eegSource.fallback);
    HovexMode written = mode;
    if (written == HovexMode::CommPort && selectedPortNumber() == 0) written = HovexMode::Ethernet;
    // Keys of the other modes must stay out: a port number left beside the host keys would make
    // the next load choose serial mode.
    switch (written) {
    case HovexMode::CommPort: keys::commPort.write(out, selectedPortNumber()); break;
    case HovexMode::FilePlayback:
        // A line break here would end the line and start another key.
        keys::hovexDatafile.write(out, withoutLineBreaks(dataFile));
        break;
    case HovexMode::Ethernet:
        keys::hostname.write(out, hostNameToSave(hostname));
        keys::port.write(out, static_cast<std::uint32_t>(portFromBox(port)));
        break;
    case HovexMode::None: break;
    }
    keys::legacyCompat.write(out, legacyCompat);
}

// Drops the leading pieces both paths share, climbs out of what is left of the base, then appends
// the rest of the path. Base "/g/cfg/" and path "/g/data/run.dat" share "" and "g", so "cfg"
// becomes "../" and the result is "../data/run.dat".
std::string MakeRelativePath(const std::string& base, const std::string& path)
{
    // Paths with backslashes come from Windows, where names ignore case.
    const bool windows = path.find('\\') != std::string::npos;
    const char sep = windows ? '\\' : '/';

    // Empty pieces are kept: "/g/" splits into "", "g" and "".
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
    // Nothing shared, as with "C:" and "D:", means no relative form, so the path is returned
    // unchanged. Two paths that start with "/" share at least the empty first piece.
    if (common == 0) return path;

    std::string result;
    // The base's closing separator leaves an empty last piece, which is no folder to climb out of.
    for (std::size_t i = common; i < from.size(); ++i)
        if (!from[i].empty()) result += std::string("..") + sep;
    for (std::size_t i = common; i < to.size(); ++i) {
        result += to[i];
        if (i + 1 < to.size()) result += sep;
    }
    return result;
}

} // namespace kelvane
