#include "platform/GameWindow.h"

#include "platform/Monitors.h"
#include "platform/WindowIcon.h"
#include "platform/WindowManager.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace kelvane {
namespace {

// A move counts as over when the window has kept still this long: X11 tells
// of each new position but not of the end of a drag.
constexpr std::chrono::milliseconds kMoveSettle(300);

// _NET_WM_STATE client message actions.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

// The frame-buffer configuration the engine's OpenGL device picks for its
// default creation parameters (16-bit depth, no stencil, double buffered,
// no alpha), falling back as it does: fewer samples, none, then the stencil
// flipped. The window must have that configuration's visual, or the engine
// cannot make its GLX window on it.
XVisualInfo* engineVisual(Display* d, int screen, int antiAlias)
{
    int samples = antiAlias < 2 ? 0 : antiAlias;
    auto choose = [&](int stencil, int withSamples) {
        const int attrs[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4, GLX_BLUE_SIZE, 4,
                             GLX_ALPHA_SIZE, 0, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, True, GLX_STENCIL_SIZE, stencil,
                             GLX_SAMPLE_BUFFERS, withSamples > 0 ? 1 : 0, GLX_SAMPLES, withSamples, GLX_STEREO, False,
                             None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(d, screen, attrs, &count);
        XVisualInfo* vi = nullptr;
        if (configs && count > 0) vi = glXGetVisualFromFBConfig(d, configs[0]);
        if (configs) XFree(configs);
        return vi;
    };
    for (int stencil : {0, 1}) {
        for (int s = samples; s > 1; --s)
            if (XVisualInfo* vi = choose(stencil, s)) return vi;
        if (XVisualInfo* vi = choose(stencil, 0)) return vi;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<GameWindow> GameWindow::connect()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    std::unique_ptr<GameWindow> w(new GameWindow);
    w->display_ = d;
    return w;
}

GameWindow::~GameWindow()
{
    if (window_) XDestroyWindow(display_, window_);
    if (colormap_) XFreeColormap(display_, colormap_);
    XCloseDisplay(display_);
}

std::vector<Monitor> GameWindow::monitors() const { return listMonitors(display_); }

bool GameWindow::create(const WindowPlacement& placement, bool openGl, int antiAlias)
{
    Display* d = display_;
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    XVisualInfo* vi = openGl ? engineVisual(d, screen, antiAlias) : nullptr;
    Visual* visual = vi ? vi->visual : DefaultVisual(d, screen);
    const int depth = vi ? vi->depth : DefaultDepth(d, screen);
    if (vi) XFree(vi);

    placement_ = placement;
    const ScreenRect& r = placement.rect;
    colormap_ = XCreateColormap(d, root, visual, AllocNone);
    XSetWindowAttributes attrs{};
    attrs.colormap = colormap_;
    attrs.border_pixel = 0;
    attrs.background_pixel = BlackPixel(d, screen);
    // This connection only watches where the window is; input goes to the engine's.
    attrs.event_mask = StructureNotifyMask;
    window_ = XCreateWindow(d, root, r.left, r.top, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height),
                            0, depth, InputOutput, visual, CWColormap | CWBorderPixel | CWBackPixel | CWEventMask,
                            &attrs);
    if (!window_) return false;

    setNormalHints(r.left, r.top, placement.captioned ? CenterGravity : StaticGravity);

    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(d, window_, hints);
    XFree(hints);

    XClassHint* cls = XAllocClassHint();
    cls->res_name = const_cast<char*>("kelvane");
    cls->res_class = const_cast<char*>("Kelvane");
    XSetClassHint(d, window_, cls);
    XFree(cls);

    Atom closeBox = atom(d, "WM_DELETE_WINDOW");
    XSetWMProtocols(d, window_, &closeBox, 1);

    // Shown without taking the focus from the program that has it: a user
    // time of 0 asks an EWMH window manager not to focus the new window.
    const long neverUsed = 0;
    XChangeProperty(d, window_, atom(d, "_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&neverUsed), 1);

    const Atom type = atom(d, "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(d, window_, atom(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);

    if (!placement.captioned) {
        // No border or caption: the Motif hints' decorations field, which the
        // common window managers read.
        const long motif[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
        const Atom motifAtom = atom(d, "_MOTIF_WM_HINTS");
        XChangeProperty(d, window_, motifAtom, motifAtom, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
        // Full-screen modes start above all other windows; the state is read
        // by the window manager when the window is first shown.
        std::vector<Atom> states{atom(d, "_NET_WM_STATE_ABOVE")};
        if (placement.coversMonitor) states.push_back(atom(d, "_NET_WM_STATE_FULLSCREEN"));
        XChangeProperty(d, window_, atom(d, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    }
    if (placement.captioned) centreFrame();
    XSync(d, False);
    left_ = placement_.rect.left;
    top_ = placement_.rect.top;
    width_ = r.width;
    height_ = r.height;
    return true;
}

void GameWindow::setNormalHints(int left, int top, int gravity)
{
    // Fixed size at the asked position.
    const ScreenRect& r = placement_.rect;
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | USSize | PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
    size->x = left;
    size->y = top;
    size->width = size->min_width = size->max_width = r.width;
    size->height = size->min_height = size->max_height = r.height;
    size->win_gravity = gravity;
    XSetWMNormalHints(display_, window_, size);
    XFree(size);
}

void GameWindow::centreFrame()
{
    // A window manager that tells the frame it will add before the window is
    // shown gets the frame's corner to put it at (north-west gravity); any
    // other is trusted to keep the window's centre (centre gravity).
    FrameExtents frame;
    if (!askFrameExtents(display_, window_, frame)) return;
    placement_.rect = frameCentred(placement_, frame);
    const ScreenRect& r = placement_.rect;
    setNormalHints(r.left - frame.left, r.top - frame.top, NorthWestGravity);
    XMoveWindow(display_, window_, r.left - frame.left, r.top - frame.top);
}

void GameWindow::adopt(void* engineDisplay)
{
    if (!window_) return;
    constexpr long kInput = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    Display* d = display_;
    if (Display* e = static_cast<Display*>(engineDisplay)) {
        XSelectInput(e, window_, kInput | StructureNotifyMask | ExposureMask | FocusChangeMask);
        XFlush(e);
    } else {
        XSelectInput(d, window_, kInput | StructureNotifyMask | FocusChangeMask);
        passInput_ = true;
    }
    // The engine makes a window of its own inside an outside one (never
    // shown); this connection made none there.
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, window_, &root, &parent, &children, &count) && count > 0) engineWindow_ = children[0];
    if (children) XFree(children);
    const ScreenRect& r = placement_.rect;
    XMapWindow(d, window_);
    // A captioned window is left where the window manager put it by its
    // hints: asked again, a manager applies the centre gravity once more
    // and the frame is no longer centred.
    if (!placement_.captioned) {
        XMoveResizeWindow(d, window_, r.left, r.top, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
        XRaiseWindow(d, window_);
    }
    XSync(d, False);
}

void GameWindow::setIcon(const std::vector<std::uint32_t>& argb, unsigned width, unsigned height)
{
    setWindowIcon(display_, window_, argb, width, height);
}

void GameWindow::changeState(const char* state, bool on)
{
    Display* d = display_;
    const Atom netState = atom(d, "_NET_WM_STATE");
    const Atom which = atom(d, state);
    if (hasStackingWindowManager(d)) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window_;
        e.xclient.message_type = netState;
        e.xclient.format = 32;
        e.xclient.data.l[0] = on ? kStateAdd : kStateRemove;
        e.xclient.data.l[1] = static_cast<long>(which);
        e.xclient.data.l[3] = 1;  // a normal application asks
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        return;
    }
    // No window manager keeps the state: keep it on the window ourselves, so
    // that it says what the stacking order shows.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> states;
    if (XGetWindowProperty(d, window_, netState, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && format == 32)
        for (unsigned long i = 0; i < count; ++i) {
            const Atom a = reinterpret_cast<Atom*>(data)[i];
            if (a != which) states.push_back(a);
        }
    if (data) XFree(data);
    if (on) states.push_back(which);
    XChangeProperty(d, window_, netState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

void GameWindow::bringToFront()
{
    if (!window_) return;
    changeState("_NET_WM_STATE_BELOW", false);
    changeState("_NET_WM_STATE_ABOVE", true);
    XRaiseWindow(display_, window_);
    XFlush(display_);
}

void GameWindow::sendToBack()
{
    if (!window_) return;
    changeState("_NET_WM_STATE_ABOVE", false);
    changeState("_NET_WM_STATE_BELOW", true);
    XLowerWindow(display_, window_);
    XFlush(display_);
}

void GameWindow::readPosition()
{
    Window child = None;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &left_, &top_, &child);
}

void GameWindow::passOn(XEvent& e)
{
    if (!engineWindow_) return;
    e.xany.window = engineWindow_;
    XSendEvent(display_, engineWindow_, False, NoEventMask, &e);
}

void GameWindow::serviceEvents()
{
    if (!window_) return;
    const auto now = std::chrono::steady_clock::now();
    const Atom protocols = atom(display_, "WM_PROTOCOLS");
    const Atom close = atom(display_, "WM_DELETE_WINDOW");
    bool passed = false;
    const int oldWidth = width_, oldHeight = height_;
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.xany.window != window_) continue;
        switch (e.type) {
        case KeyPress:
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
        case FocusIn:
        case FocusOut:
            if (passInput_) {
                passOn(e);
                passed = true;
            }
            break;
        case ClientMessage:
            // The window manager's close box: the engine closes its device
            // as for a window of its own.
            if (e.xclient.message_type == protocols && static_cast<Atom>(e.xclient.data.l[0]) == close) {
                passOn(e);
                passed = true;
            }
            break;
        case ConfigureNotify:
            width_ = e.xconfigure.width;
            height_ = e.xconfigure.height;
            break;
        case MapNotify:
            // Where the window manager (reparenting it first) put it.
            shown_ = true;
            readPosition();
            break;
        default:
            break;
        }
    }
    if (passed) XFlush(display_);
    if (!shown_) return;
    // Asked rather than told: a window manager moving its frame need not
    // tell the window inside until the drop.
    const int oldLeft = left_, oldTop = top_;
    readPosition();
    if (width_ == oldWidth && height_ == oldHeight && (left_ != oldLeft || top_ != oldTop)) {
        lastMove_ = now;
        moved_ = true;
    }
}

bool GameWindow::beingMoved() const
{
    return moved_ && std::chrono::steady_clock::now() - lastMove_ < kMoveSettle;
}

} // namespace kelvane
