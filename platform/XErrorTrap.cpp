/*
 * Collects X errors while a trap object lives, by putting its own handler in place of Xlib's. Xlib
 * hands that handler no user data, so `innermost` tells it which trap to count for, and nested
 * traps must be destroyed in reverse order of creation.
 */
#include "platform/XErrorTrap.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace kelvane {

using Handler = int (*)(Display*, XErrorEvent*);

namespace {
XErrorTrap* innermost = nullptr;
} // namespace

struct XErrorTrapAccess {
    static int note(Display* display, XErrorEvent* e)
    {
        XErrorTrap* trap = innermost;
        if (!trap) return 0;
        if (trap->count_++ == 0) {
            char text[160] = "";
            XGetErrorText(display, e->error_code, text, sizeof text);
            char line[240];
            std::snprintf(line, sizeof line, "%s, request %u.%u", text, static_cast<unsigned>(e->request_code),
                          static_cast<unsigned>(e->minor_code));
            trap->first_ = line;
        }
        return 0;
    }
};

XErrorTrap::XErrorTrap() : outer_(innermost)
{
    innermost = this;
    previous_ = reinterpret_cast<void*>(XSetErrorHandler(XErrorTrapAccess::note));
}

XErrorTrap::~XErrorTrap()
{
    // Errors still on their way go to the restored handler; call sync first to have them counted
    // here.
    XSetErrorHandler(reinterpret_cast<Handler>(previous_));
    innermost = outer_;
}

void XErrorTrap::sync(void* display)
{
    if (display) XSync(static_cast<Display*>(display), False);
}

} // namespace kelvane
