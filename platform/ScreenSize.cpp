#include "platform/ScreenSize.h"

#include <X11/Xlib.h>

namespace kelvane {

bool defaultScreenSize(unsigned& width, unsigned& height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const int screen = DefaultScreen(display);
    width = static_cast<unsigned>(DisplayWidth(display, screen));
    height = static_cast<unsigned>(DisplayHeight(display, screen));
    XCloseDisplay(display);
    return true;
}

} // namespace kelvane
