/*
 * Reads a window manager's properties from the root window and from a client window.
 * askFrameExtents() builds on the other checks: it asks for an estimate only where a running
 * manager lists that request, then polls the window's property until it appears or time runs out.
 */
#include "platform/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace kelvane {
namespace {

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

bool readFrameExtents(Display* d, Window w, FrameExtents& out)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length 4 counts 32-bit items, not bytes. A missing property comes back as Success with
    // type None, so type, format and count are tested too, and `out` stays untouched on failure.
    const bool ok = XGetWindowProperty(d, w, atom(d, "_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL, &type, &format,
                                       &count, &after, &data) == Success &&
                    type == XA_CARDINAL && format == 32 && count == 4;
    if (ok) {
        // Xlib hands format 32 items over as C longs, 8 bytes each on 64-bit Linux, so a 32-bit
        // pointer would misread them.
        const long* v = reinterpret_cast<long*>(data);
        out = FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                           static_cast<int>(v[3])};
    }
    if (data) XFree(data);
    return ok;
}

} // namespace

bool hasStackingWindowManager(Display* d)
{
    const Atom check = atom(d, "_NET_SUPPORTING_WM_CHECK");
    auto readWindow = [&](Window w, Window& out) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool ok = XGetWindowProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                           &data) == Success &&
                        type == XA_WINDOW && count == 1;
        if (ok) out = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        return ok;
    };
    Window wm = None, self = None;
    // The root's property alone proves little, as it can outlast the manager that set it; hence
    // the second read, from the window it names.
    if (!readWindow(DefaultRootWindow(d), wm)) return false;
    return readWindow(wm, self) && self == wm;
}

bool windowManagerSupports(Display* d, const char* name)
{
    const Atom feature = atom(d, name);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, DefaultRootWindow(d), atom(d, "_NET_SUPPORTED"), 0, 4096, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32)
        for (unsigned long i = 0; i < count && !found; ++i) found = reinterpret_cast<Atom*>(data)[i] == feature;
    if (data) XFree(data);
    return found;
}

bool askFrameExtents(Display* d, unsigned long w, FrameExtents& out)
{
    // Generous: a loaded machine's window manager may be slow to answer.
    constexpr auto kAnswerWait = std::chrono::seconds(3);
    const Atom request = atom(d, "_NET_REQUEST_FRAME_EXTENTS");
    // Checked first, so that a manager which would not answer costs no three-second wait.
    if (!hasStackingWindowManager(d) || !windowManagerSupports(d, "_NET_REQUEST_FRAME_EXTENTS")) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = request;
    e.xclient.format = 32;
    // Sent to the root with the substructure masks, which is where a window manager listens for
    // client requests; `w` only says which window is meant.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    const auto giveUp = std::chrono::steady_clock::now() + kAnswerWait;
    // This blocks the calling thread, looking about every 10 ms; an answer after 50 ms ends it
    // after some five sleeps.
    while (std::chrono::steady_clock::now() < giveUp) {
        if (readFrameExtents(d, w, out)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace kelvane
