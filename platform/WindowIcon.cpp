/*
 * Packs the icon as width, height and then the pixels row by row, and replaces the window's icon
 * property with it.
 */
#include "platform/WindowIcon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kelvane {

void setWindowIcon(void* display, unsigned long window, const std::vector<std::uint32_t>& argb, unsigned width,
                   unsigned height)
{
    // The cast widens the product where size_t is 64 bits, so large sizes do not wrap to a
    // matching count. A 16x16 icon needs 256 pixels and stores 258 items.
    if (!display || !window || argb.size() != static_cast<std::size_t>(width) * height) return;
    Display* d = static_cast<Display*>(display);
    // The property's format 32 means C longs, whatever their size.
    std::vector<unsigned long> data;
    data.reserve(argb.size() + 2);
    data.push_back(width);
    data.push_back(height);
    for (std::uint32_t p : argb) data.push_back(p);
    const Atom icon = XInternAtom(d, "_NET_WM_ICON", False);
    XChangeProperty(d, window, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(d);
}

} // namespace kelvane
