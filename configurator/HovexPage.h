#pragma once
// What the Hovex page holds: how the game reaches the therapist computer.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace kelvane {

class SettingsFile;

enum class HovexMode { None, Ethernet, CommPort, FilePlayback };

// Whether serial port COM<n> exists on this computer.
using PortProbe = std::function<bool(int n)>;

class HovexPage {
public:
    HovexMode mode = HovexMode::Ethernet;
    std::string hostname = "localhost";
    std::string port = "5510";          // the port box text
    std::vector<std::string> ports;     // "COM<n>" of the ports present, rising
    int selectedPort = -1;              // index into ports, -1 when none
    std::string dataFile;               // the playback file box text
    bool legacyCompat = false;

    void LoadSettings(const SettingsFile& cfg, const PortProbe& portExists);
    void WriteSettings(std::ostream& out) const;

    // Longest text the user can type into the port box.
    static constexpr int kPortBoxLength = 5;

    // The TCP port a port box text saves as: its leading number clamped to
    // 1..65535, or 5510 when it starts with no number.
    static int portFromBox(const std::string& box);
};

// `path` written relative to `base` (a folder ending in a separator). Both
// '/' and '\' separate pieces, so paths written on Windows work as well.
std::string MakeRelativePath(const std::string& base, const std::string& path);

} // namespace kelvane
