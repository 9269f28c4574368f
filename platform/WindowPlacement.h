#pragma once
// Where the game window goes: the display modes, the host's rectangle and the
// monitor choice, apart from the window system so that the rules can be
// checked without one.

#include "settings/SettingsKeys.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvane {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect& o) const
    {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

struct Monitor {
    ScreenRect rect;
    bool primary = false;
};

// The game's reading of a `display` value: anything that is none of its
// words is the secondary monitor.
inline DisplayMode displayModeFrom(const std::string& setting) { return keys::display.choiceOf(setting); }

// "width,height,left,top" as four decimal integers (blanks allowed before each);
// nothing when fewer than four can be read or the size is not drawable.
std::optional<ScreenRect> parseDisplaySize(const std::string& text);

// The primary monitor (the first one when none is marked), or the first
// monitor that is not it when `secondary` is asked for and there is one;
// 800 x 600 at (0, 0) when nothing is known.
ScreenRect findMonitorRect(const std::vector<Monitor>& monitors, bool secondary);

struct WindowPlacement {
    ScreenRect rect;          // the client area in root coordinates
    bool captioned = false;   // "windowed": a normal, decorated window
    bool coversMonitor = false;  // borderless on a whole monitor (full-screen state)
    ScreenRect centredIn;     // captioned: the monitor its outer frame is centred on
};

// What a window manager's frame adds on each side of the client area.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// A captioned placement's client area once `frame` is around it: the outer
// frame centred where the bare client area was.
ScreenRect frameCentred(const WindowPlacement& placement, const FrameExtents& frame);

// `width` x `height` is the windowed client size (already at its minimum).
WindowPlacement placeWindow(DisplayMode mode, const std::string& displaySize, const std::vector<Monitor>& monitors,
                            unsigned width, unsigned height);

} // namespace kelvane
