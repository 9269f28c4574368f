/*
 * Lists the monitors of a display by asking XRandR and Xinerama separately, each query giving an
 * empty list when its extension is absent. listMonitors() runs both, keeps one list whole rather
 * than merging them, and falls back to the default screen's size, so an open display always yields
 * at least one entry.
 */
#include "platform/Monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace kelvane {
namespace {

std::vector<Monitor> randrMonitors(Display* d)
{
    std::vector<Monitor> out;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(d, &event, &error) || !XRRQueryVersion(d, &major, &minor)) return out;
    // XRRGetMonitors needs RandR 1.5: a server at 1.4 gives an empty list here, one at 1.5 or 2.0
    // goes on.
    if (major < 1 || (major == 1 && minor < 5)) return out;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(d, DefaultRootWindow(d), True, &count);
    for (int i = 0; info && i < count; ++i)
        out.push_back(Monitor{ScreenRect{info[i].x, info[i].y, info[i].width, info[i].height}, info[i].primary != 0});
    if (info) XRRFreeMonitors(info);
    return out;
}

std::vector<Monitor> xineramaHeads(Display* d)
{
    std::vector<Monitor> out;
    int event = 0, error = 0;
    if (!XineramaQueryExtension(d, &event, &error) || !XineramaIsActive(d)) return out;
    int count = 0;
    XineramaScreenInfo* heads = XineramaQueryScreens(d, &count);
    for (int i = 0; heads && i < count; ++i)
        out.push_back(Monitor{ScreenRect{heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height}, i == 0});
    if (heads) XFree(heads);
    return out;
}

} // namespace

std::vector<Monitor> listMonitors(void* display)
{
    Display* d = static_cast<Display*>(display);
    if (!d) return {};
    std::vector<Monitor> monitors = randrMonitors(d);
    std::vector<Monitor> heads = xineramaHeads(d);
    // A tie keeps XRandR's list and its own primary flag: 1 against 2 takes the heads, 2 against 2
    // does not.
    if (heads.size() > monitors.size()) monitors.swap(heads);
    if (monitors.empty()) {
        const int s = DefaultScreen(d);
        monitors.push_back(Monitor{ScreenRect{0, 0, DisplayWidth(d, s), DisplayHeight(d, s)}, true});
    }
    return monitors;
}

} // namespace kelvane
