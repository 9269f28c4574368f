/*
 * Opens its own X connection to read the default screen's size once; the numbers do not follow
 * later changes, and the destructor closes only a connection that was opened.
 */
#include "platform/ScreenSize.h"

#include <X11/Xlib.h>

namespace kelvane {

ScreenSize::ScreenSize()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    display_ = display;
    const int screen = DefaultScreen(display);
    width = static_cast<unsigned>(DisplayWidth(display, screen));
    height = static_cast<unsigned>(DisplayHeight(display, screen));
}

ScreenSize::~ScreenSize()
{
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

} // namespace kelvane
