/*
 * Works out the client rectangle of the game window from the display mode, the host's text and the
 * monitor list, without calling the window system. placeWindow picks the rule: a windowed client
 * is centred on the primary monitor, a readable host rectangle is taken as it stands, and the
 * remaining modes cover one monitor. frameCentred can be applied again to a windowed placement
 * once the real frame is known, because the placement keeps the monitor area it was centred in.
 */
#include "platform/WindowPlacement.h"

#include <cerrno>
#include <cstdlib>

namespace kelvane {
namespace {

// X11 sizes and positions are 16-bit; a window beyond them cannot be made.
constexpr long kMaxSize = 32767;
constexpr long kMinPos = -32768;
constexpr long kMaxPos = 32767;

// On success `p` moves past the number, so that calls can be chained; on failure `p` and `out`
// keep their values.
bool readInt(const char*& p, long lo, long hi, int& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno != 0 || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    p = end;
    return true;
}

} // namespace

std::optional<ScreenRect> parseDisplaySize(const std::string& text)
{
    ScreenRect r;
    const char* p = text.c_str();
    if (!readInt(p, 1, kMaxSize, r.width) || *p++ != ',') return std::nullopt;
    if (!readInt(p, 1, kMaxSize, r.height) || *p++ != ',') return std::nullopt;
    if (!readInt(p, kMinPos, kMaxPos, r.left) || *p++ != ',') return std::nullopt;
    if (!readInt(p, kMinPos, kMaxPos, r.top)) return std::nullopt;
    return r;
}

ScreenRect findMonitorRect(const std::vector<Monitor>& monitors, bool secondary)
{
    const Monitor* primary = nullptr;
    for (const Monitor& m : monitors)
        if (m.primary) {
            primary = &m;
            break;
        }
    if (!primary && !monitors.empty()) primary = &monitors.front();
    if (!primary) return ScreenRect{0, 0, 800, 600};
    if (secondary)
        for (const Monitor& m : monitors)
            if (&m != primary) return m.rect;
    return primary->rect;
}

ScreenRect frameCentred(const WindowPlacement& placement, const FrameExtents& frame)
{
    const ScreenRect& area = placement.centredIn;
    ScreenRect r = placement.rect;
    const int outerWidth = r.width + frame.left + frame.right;
    const int outerHeight = r.height + frame.top + frame.bottom;
    // The outer frame is centred, then the client is moved in by the left and top borders. On a
    // 1920 x 1080 area at (0, 0), an 800 x 600 client with borders of 2, 2, 30 and 2 (left, right,
    // top, bottom) is 804 x 632 outside, so it lands at 558 + 2 = 560 and 224 + 30 = 254.
    r.left = area.left + (area.width - outerWidth) / 2 + frame.left;
    r.top = area.top + (area.height - outerHeight) / 2 + frame.top;
    return r;
}

WindowPlacement placeWindow(DisplayMode mode, const std::string& displaySize, const std::vector<Monitor>& monitors,
                            unsigned width, unsigned height)
{
    WindowPlacement p;
    switch (mode) {
    case DisplayMode::Windowed: {
        p.captioned = true;
        p.centredIn = findMonitorRect(monitors, false);
        p.rect.width = static_cast<int>(width);
        p.rect.height = static_cast<int>(height);
        p.rect = frameCentred(p, FrameExtents{});
        return p;
    }
    case DisplayMode::FullCoords:
        if (std::optional<ScreenRect> host = parseDisplaySize(displaySize)) {
            p.rect = *host;
            return p;
        }
        // Text that cannot be read arrives below with the mode still FullCoords, which the
        // comparison there turns into the secondary monitor.
        [[fallthrough]];
    case DisplayMode::FullSecondary:
    case DisplayMode::FullPrimary:
        p.rect = findMonitorRect(monitors, mode != DisplayMode::FullPrimary);
        p.coversMonitor = true;
        return p;
    }
    return p;
}

} // namespace kelvane
