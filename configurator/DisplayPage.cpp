#include "configurator/DisplayPage.h"

#include <cstdint>
#include <ostream>

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace kelvane {
namespace {

struct WindowSize {
    int width;
    int height;
};
// The order matters: the offered list keeps it, and entry 0 is the choice when no stored size
// matches, so the largest fitting size wins.
constexpr WindowSize kWindowSizes[] = {{1600, 1200}, {1280, 1024}, {1024, 768}, {800, 600}, {640, 480}};

// A number of one or more digits, or nothing.
bool readNumber(const std::string& text, std::uint32_t& value)
{
    // Nine digits at most keep the value within 32 bits, since 999999999 still fits. After a false
    // return, value may hold part of a number and must not be used.
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return true;
}

// Serves both the table's sizes and the stored ones, so the two can be compared as text.
template <typename T>
std::string sizeText(T w, T h) { return std::to_string(w) + " x " + std::to_string(h); }

} // namespace

std::vector<std::string> DisplayPage::windowSizesFor(PixelSize screen)
{
    std::vector<std::string> list;
    for (const WindowSize& s : kWindowSizes)
        if (screen.width > s.width && screen.height > s.height) list.push_back(sizeText(s.width, s.height));
    return list;
}

void DisplayPage::LoadSettings(const SettingsFile& cfg, PixelSize screen)
{
    renderer = keys::renderSystem.choice(cfg);

    // The configurator offers no "full-coords": that one only comes from the
    // host. Without a display key, or with any other word, it shows a window,
    // not the game's default.
    const DisplayMode d = keys::display.choice(cfg, DisplayMode::Windowed, DisplayMode::Windowed);
    mode = d == DisplayMode::FullCoords ? DisplayMode::Windowed : d;

    sizes = windowSizesFor(screen);
    const std::string stored = sizeText(keys::windowWidth.readRaw(cfg), keys::windowHeight.readRaw(cfg));
    selectedSize = sizes.empty() ? -1 : 0;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] == stored) selectedSize = static_cast<int>(i);
}

void DisplayPage::WriteSettings(std::ostream& out) const
{
    if (renderer) keys::renderSystem.write(out, *renderer);
    // Anything but the two full-screen modes is a window.
    const bool fullScreen = mode == DisplayMode::FullPrimary || mode == DisplayMode::FullSecondary;
    keys::display.write(out, fullScreen ? *mode : DisplayMode::Windowed);

    std::string text;
    if (!sizes.empty()) text = sizes[selectedSize >= 0 && selectedSize < static_cast<int>(sizes.size()) ? selectedSize : 0];
    const std::size_t sep = text.find(" x ");
    std::uint32_t width = 0, height = 0;
    const bool sized = text.size() > 3 && sep != std::string::npos && sep > 0 &&
                       readNumber(text.substr(0, sep), width) && readNumber(text.substr(sep + 3), height);
    keys::windowWidth.write(out, sized ? width : keys::windowWidth.fallback);
    keys::windowHeight.write(out, sized ? height : keys::windowHeight.fallback);
}

} // namespace kelvane
