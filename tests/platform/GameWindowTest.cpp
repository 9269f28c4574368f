// The game window against a real (virtual) X server, seen through a second
// connection as any other client would see it.
#include "platform/GameWindow.h"

// Before Xlib, whose None and Bool macros clash with it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <thread>

namespace kelvane {
namespace {

// Drives a GameWindow on an X display and judges it mainly by what the server tells a second
// connection, observer_. SetUp opens both connections. A test that needs a window then calls
// make(), changes the window through window_ or observer_, and reads the outcome back with
// geometry(), states(), hasMotifHints() or stackIndex(). Whether the window is being moved is
// asked of window_ itself, and that needs serviceEvents() to run first so that pending events are
// taken in.
class GameWindowTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body but not TearDown, which therefore has to cope with
    // either pointer still being null.
    void SetUp() override
    {
        observer_ = XOpenDisplay(nullptr);
        ASSERT_NE(observer_, nullptr) << "needs an X display";
        window_ = GameWindow::connect();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        // other_ belongs to observer_'s connection, so it is destroyed while that connection is
        // still open.
        window_.reset();
        if (other_) XDestroyWindow(observer_, other_);
        if (observer_) XCloseDisplay(observer_);
    }

    void make(const WindowPlacement& p)
    {
        ASSERT_TRUE(window_->create(p, true, 0));
        // No engine runs in these tests, so there is no connection of its own to hand over.
        window_->adopt(nullptr);
    }

    ScreenRect geometry()
    {
        Window root = None, child = None;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        XGetGeometry(observer_, window_->id(), &root, &x, &y, &w, &h, &border, &depth);
        // XGetGeometry gives a position relative to the parent, which is a frame when a window
        // manager has reparented the window. Translating the window's own (0, 0) to the root
        // overwrites x and y with screen coordinates.
        XTranslateCoordinates(observer_, window_->id(), root, 0, 0, &x, &y, &child);
        return ScreenRect{x, y, static_cast<int>(w), static_cast<int>(h)};
    }

    std::vector<std::string> states()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<std::string> out;
        // A window without the property leaves count at 0 and data null, so the result is an empty
        // list. Items of format 32 come back as an array of C longs, even where a long has 64
        // bits, which is why the data is read as Atoms.
        XGetWindowProperty(observer_, window_->id(), XInternAtom(observer_, "_NET_WM_STATE", False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(observer_, reinterpret_cast<Atom*>(data)[i]);
            out.push_back(name);
            XFree(name);
        }
        if (data) XFree(data);
        return out;
    }

    bool has(const std::vector<std::string>& v, const char* s) { return std::find(v.begin(), v.end(), s) != v.end(); }

    bool hasMotifHints()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom motif = XInternAtom(observer_, "_MOTIF_WM_HINTS", False);
        XGetWindowProperty(observer_, window_->id(), motif, 0, 5, False, motif, &type, &format, &count, &after, &data);
        // The third of the five items is the decorations field, and 0 there asks for none. Without
        // the property count is 0, and the test stops before it touches the null data.
        const bool noDecorations = count == 5 && reinterpret_cast<long*>(data)[2] == 0;
        if (data) XFree(data);
        return noDecorations;
    }

    // Position in the root's children, bottom first.
    int stackIndex(Window w)
    {
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        XQueryTree(observer_, DefaultRootWindow(observer_), &root, &parent, &children, &count);
        // Stays -1 when w is not a direct child of the root.
        int index = -1;
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == w) index = static_cast<int>(i);
        if (children) XFree(children);
        return index;
    }

    // Polls the window's connection until `want` or a second has passed.
    bool movingBecomes(bool want)
    {
        // A hundred rounds of 10 ms make the second. Events are serviced before the question, so
        // each answer takes in what has arrived by then.
        for (int i = 0; i < 100; ++i) {
            window_->serviceEvents();
            if (window_->beingMoved() == want) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    Display* observer_ = nullptr;
    Window other_ = None;
    std::unique_ptr<GameWindow> window_;
};

TEST_F(GameWindowTest, OneVirtualScreenIsOneMonitor)
{
    const std::vector<Monitor> monitors = window_->monitors();
    ASSERT_EQ(monitors.size(), 1u);
    // Holds only on a server whose screen is 1280x1024.
    EXPECT_EQ(monitors[0].rect, (ScreenRect{0, 0, 1280, 1024}));
}

TEST_F(GameWindowTest, BorderlessOnAMonitorIsFullScreenAndAbove)
{
    WindowPlacement p;
    p.rect = {100, 50, 640, 480};
    // Set although 640x480 covers just part of the screen: the full-screen state cannot come from
    // the size, and the geometry must still be the rectangle asked for.
    p.coversMonitor = true;
    make(p);
    EXPECT_EQ(geometry(), p.rect);
    XWindowAttributes a;
    XGetWindowAttributes(observer_, window_->id(), &a);
    EXPECT_EQ(a.map_state, IsViewable);
    // An override-redirect window would bypass the window manager.
    EXPECT_FALSE(a.override_redirect);
    EXPECT_TRUE(hasMotifHints());
    const auto s = states();
    EXPECT_TRUE(has(s, "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_TRUE(has(s, "_NET_WM_STATE_ABOVE"));
}

TEST_F(GameWindowTest, CaptionedWindowIsDecoratedAndNotAbove)
{
    WindowPlacement p;
    p.rect = {128, 128, 1024, 768};
    p.captioned = true;
    make(p);
    EXPECT_EQ(geometry(), p.rect);
    EXPECT_FALSE(hasMotifHints());
    EXPECT_TRUE(states().empty());
}

TEST_F(GameWindowTest, FrontAndBackChangeTheStackingAndTheState)
{
    WindowPlacement p;
    p.rect = {0, 0, 320, 240};
    make(p);
    // Another client's window, shown after the game's: on top of it.
    other_ = XCreateSimpleWindow(observer_, DefaultRootWindow(observer_), 10, 10, 100, 100, 0, 0, 0);
    XMapWindow(observer_, other_);
    XSync(observer_, False);
    // The raise below proves something only if the other window starts on top.
    ASSERT_LT(stackIndex(window_->id()), stackIndex(other_));

    window_->bringToFront();
    XSync(observer_, False);
    EXPECT_GT(stackIndex(window_->id()), stackIndex(other_));
    EXPECT_TRUE(has(states(), "_NET_WM_STATE_ABOVE"));
    EXPECT_FALSE(has(states(), "_NET_WM_STATE_BELOW"));
    EXPECT_EQ(geometry(), p.rect);

    window_->sendToBack();
    XSync(observer_, False);
    EXPECT_LT(stackIndex(window_->id()), stackIndex(other_));
    EXPECT_TRUE(has(states(), "_NET_WM_STATE_BELOW"));
    EXPECT_FALSE(has(states(), "_NET_WM_STATE_ABOVE"));
    EXPECT_EQ(geometry(), p.rect);
}

TEST_F(GameWindowTest, AMoveCountsUntilTheWindowKeepsStill)
{
    WindowPlacement p;
    p.rect = {200, 200, 320, 240};
    p.captioned = true;
    make(p);
    // Takes in the events of the creation first, so that they do not count in the checks below.
    window_->serviceEvents();
    EXPECT_FALSE(window_->beingMoved());

    XResizeWindow(observer_, window_->id(), 400, 300);
    XSync(observer_, False);
    // XSync covers the observer's connection alone; the pause gives the notice of the resize time
    // to reach the window's own.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window_->serviceEvents();
    EXPECT_FALSE(window_->beingMoved()) << "a resize is no move";

    XMoveWindow(observer_, window_->id(), 260, 210);
    XSync(observer_, False);
    EXPECT_TRUE(movingBecomes(true));
    EXPECT_TRUE(window_->beingMoved());
    // Nothing moves the window any more, so the state has to lapse by itself.
    EXPECT_TRUE(movingBecomes(false)) << "still moving a second after the last move";
}

} // namespace
} // namespace kelvane
