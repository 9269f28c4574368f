#pragma once
// What the Hovex page holds: how the game reaches the therapist computer.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "settings/SettingsKeys.h"

namespace kelvane {

enum class HovexMode { None, Ethernet, CommPort, FilePlayback };

// Whether serial port COM<n> exists on this computer.
using PortProbe = std::function<bool(int n)>;

class HovexPage {
public:
    HovexMode mode = HovexMode::Ethernet;
    std::string hostname = keys::hostname.fallback;
    std::string port = std::to_string(keys::port.fallback); // the port box text
    std::vector<std::string> ports;     // "COM<n>" of the ports present and the configured one, rising
    int selectedPort = -1;              // index into ports, -1 when none
    int absentPort = -1;                // index of the configured port when it is not present
    std::string dataFile;               // the playback file box text
    bool legacyCompat = keys::legacyCompat.fallback;

    void LoadSettings(const SettingsFile& cfg, const PortProbe& portExists);
    // Writes the keys of the mode. With no port to name, serial mode keeps
    // the host's keys; the dialog refuses that save first (refusal()).
    void WriteSettings(std::ostream& out) const;

    // Why the page cannot be saved as it is, for the user; "" when it can.
    std::string refusal() const;
    // Why `path` cannot be the playback file; "" when it can.
    static std::string playbackPathRefusal(const std::string& path);

    // The text of port list entry `i`: its name, and whether it is unplugged.
    std::string portEntryText(std::size_t i) const;

    // Longest text the user can type into the port box.
    static constexpr int kPortBoxLength = 5;
    // Longest host name kept; DNS names this long are rare enough.
    static constexpr std::size_t kMaxHostName = 126;

    // The host name as it is saved and as the game then reads it: without
    // line breaks, blanks at its ends or anything past kMaxHostName.
    static std::string hostNameToSave(const std::string& box);

    // The TCP port a port box text saves as: its leading number clamped to
    // 1..65535, or 5510 when it starts with no number.
    static int portFromBox(const std::string& box);

private:
    // The number of the selected port entry, or 0 when there is none.
    std::uint32_t selectedPortNumber() const;
};

// `path` written relative to `base` (a folder ending in a separator). Both
// '/' and '\' separate pieces, so paths written on Windows work as well.
std::string MakeRelativePath(const std::string& base, const std::string& path);

} // namespace kelvane
