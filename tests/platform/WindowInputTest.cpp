// Keys and the mouse on the game window reach the engine as its own events,
// with either driver the game makes its device with, borderless or captioned.
// The input is the X server's own (XTest), as a user's would be.
#include "platform/GameWindow.h"

#include <irrlicht.h>

// Before Xlib, whose None and Bool macros clash with it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kelvane {
namespace {

// Injects keys, motion and buttons at the X server with XTest and checks what comes out of the
// Irrlicht device. For each Case, makeDevice() creates the window, then the device inside it;
// runUntil() services the two in turn while observer_ plays the user. Recorder is the device's
// event receiver and stores key and mouse events, which the first test then searches. The second
// test sends a close request instead and watches the result of the device's run().
class Recorder : public irr::IEventReceiver {
public:
    // Returning true marks the event as handled, for the kinds not stored as well, so the engine
    // passes it no further.
    bool OnEvent(const irr::SEvent& event) override
    {
        if (event.EventType == irr::EET_KEY_INPUT_EVENT || event.EventType == irr::EET_MOUSE_INPUT_EVENT)
            events.push_back(event);
        return true;
    }
    // Gives the first match or null. The pointer goes into the vector, so a later event may
    // invalidate it: look events up after the last run of the device.
    const irr::SEvent* mouse(irr::EMOUSE_INPUT_EVENT what) const
    {
        for (const irr::SEvent& e : events)
            if (e.EventType == irr::EET_MOUSE_INPUT_EVENT && e.MouseInput.Event == what) return &e;
        return nullptr;
    }
    const irr::SEvent* key(irr::EKEY_CODE code, bool pressed) const
    {
        for (const irr::SEvent& e : events)
            if (e.EventType == irr::EET_KEY_INPUT_EVENT && e.KeyInput.Key == code && e.KeyInput.PressedDown == pressed)
                return &e;
        return nullptr;
    }
    std::vector<irr::SEvent> events;
};

// One combination to run. The text serves the failure messages; the test's name is built from the
// other two fields.
struct Case {
    const char* what;
    irr::video::E_DRIVER_TYPE driver;
    bool captioned;
};

class WindowInputTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        observer_ = XOpenDisplay(nullptr);
        ASSERT_NE(observer_, nullptr) << "needs an X display";
        // The four values are required by the call; just the presence of the extension matters
        // here.
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(observer_, &event, &error, &major, &minor));
        window_ = GameWindow::connect();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        // The device was made inside the window, so it goes first, while the window still exists.
        // It is null if makeDevice() was not reached or failed.
        if (device_) device_->drop();
        window_.reset();
        if (observer_) XCloseDisplay(observer_);
    }

    // As the game does it: the window first, the device in it, then the
    // window adopts the engine's connection when the driver tells it.
    void makeDevice(const Case& c)
    {
        WindowPlacement p;
        p.rect = {100, 80, 320, 240};
        // The rectangle is already centred in this area: (520 - 320) / 2 = 100 and (400 - 240) / 2
        // = 80.
        p.centredIn = {0, 0, 520, 400};
        p.captioned = c.captioned;
        p.coversMonitor = false;
        // X fixes a window's visual when the window is created, so the kind of driver has to be
        // known before there is a device.
        const bool openGl = c.driver == irr::video::EDT_OPENGL;
        ASSERT_TRUE(window_->create(p, openGl, 0));
        irr::SIrrlichtCreationParameters params;
        params.DriverType = c.driver;
        params.WindowSize = irr::core::dimension2du(320, 240);
        params.EventReceiver = &recorder_;
        // With a window id given, Irrlicht uses that window instead of opening its own.
        params.WindowId = reinterpret_cast<void*>(window_->id());
        device_ = irr::createDeviceEx(params);
        ASSERT_NE(device_, nullptr);
        window_->adopt(device_->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Display);
    }

    // Runs frames as the game's loop does until `done` or five seconds.
    template <class Done> bool runUntil(Done done)
    {
        // 500 frames of 10 ms make the five seconds. The condition is asked before each frame and
        // once more after the loop, so one that comes true in the last frame still counts.
        for (int i = 0; i < 500 && !done(); ++i) {
            window_->serviceEvents();
            device_->run();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    bool viewable()
    {
        XWindowAttributes a;
        // A zero return means the attributes were not filled in, so map_state is read only after
        // success.
        return XGetWindowAttributes(observer_, window_->id(), &a) && a.map_state == IsViewable;
    }

    void key(KeySym sym, bool down)
    {
        // XTest presses physical keys, so the symbol is first turned into the server's keycode. A
        // keycode carries no case: a capital needs Shift held around it.
        XTestFakeKeyEvent(observer_, XKeysymToKeycode(observer_, sym), down ? True : False, CurrentTime);
        XFlush(observer_);
    }

    Display* observer_ = nullptr;
    std::unique_ptr<GameWindow> window_;
    irr::IrrlichtDevice* device_ = nullptr;
    // The device keeps a pointer to this; TearDown drops the device before the fixture's members
    // are destroyed.
    Recorder recorder_;
};

TEST_P(WindowInputTest, KeysAndMouseBecomeEngineEvents)
{
    const Case& c = GetParam();
    makeDevice(c);
    // A failed ASSERT in makeDevice() returns from that helper alone, so the test has to stop
    // itself before it uses a null device.
    if (HasFatalFailure()) return;
    // Setting the focus to a window that is not viewable is an X error, so the test waits for that
    // first.
    ASSERT_TRUE(runUntil([&] { return viewable(); })) << c.what;
    // Runs frames for 300 ms, so that a window manager can finish moving or framing the window
    // before its position is read.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    runUntil([&] { return std::chrono::steady_clock::now() > settled; });
    // Wherever a window manager put it: the point (40, 30) of its client area.
    Window child = None;
    int x = 0, y = 0;
    // XTest motion takes screen coordinates. With the client area at (100, 80) the point becomes
    // (140, 110), and the engine must turn it back into (40, 30).
    XTranslateCoordinates(observer_, window_->id(), DefaultRootWindow(observer_), 40, 30, &x, &y, &child);
    // Injected keys go to whichever window has the focus.
    XSetInputFocus(observer_, window_->id(), RevertToParent, CurrentTime);
    XTestFakeMotionEvent(observer_, DefaultScreen(observer_), x, y, CurrentTime);
    XFlush(observer_);
    ASSERT_TRUE(runUntil([&] { return recorder_.mouse(irr::EMIE_MOUSE_MOVED) != nullptr; })) << c.what << ": no move";

    // Button 1 is the left one. X reports a wheel step up as a press and release of button 4,
    // which the engine must turn into a wheel event of +1.
    XTestFakeButtonEvent(observer_, 1, True, CurrentTime);
    XTestFakeButtonEvent(observer_, 1, False, CurrentTime);
    XTestFakeButtonEvent(observer_, 4, True, CurrentTime);
    XTestFakeButtonEvent(observer_, 4, False, CurrentTime);
    key(XK_Shift_L, true);
    key(XK_a, true);
    key(XK_a, false);
    key(XK_Shift_L, false);
    key(XK_Escape, true);
    key(XK_Escape, false);
    // A window manager may hold the pointer's events for a moment (a click
    // that focuses), while the keys go on: wait for all of them.
    EXPECT_TRUE(runUntil([&] {
        // The release of Escape is the last key sent, so once it is here the earlier keys are too.
        // The click and the wheel are awaited separately.
        return recorder_.key(irr::KEY_ESCAPE, false) && recorder_.mouse(irr::EMIE_LMOUSE_LEFT_UP) &&
               recorder_.mouse(irr::EMIE_MOUSE_WHEEL);
    })) << c.what;

    // This is the first move recorded, so no move to another place may have come before it.
    const irr::SEvent* moved = recorder_.mouse(irr::EMIE_MOUSE_MOVED);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->MouseInput.X, 40) << c.what;
    EXPECT_EQ(moved->MouseInput.Y, 30) << c.what;
    const irr::SEvent* down = recorder_.mouse(irr::EMIE_LMOUSE_PRESSED_DOWN);
    ASSERT_NE(down, nullptr) << c.what;
    EXPECT_EQ(down->MouseInput.X, 40) << c.what;
    EXPECT_NE(recorder_.mouse(irr::EMIE_LMOUSE_LEFT_UP), nullptr) << c.what;
    const irr::SEvent* wheel = recorder_.mouse(irr::EMIE_MOUSE_WHEEL);
    ASSERT_NE(wheel, nullptr) << c.what;
    EXPECT_EQ(wheel->MouseInput.Wheel, 1.f) << c.what;
    const irr::SEvent* a = recorder_.key(irr::KEY_KEY_A, true);
    ASSERT_NE(a, nullptr) << c.what;
    // The key code alone does not tell a from A; the character must reflect the Shift held around
    // it.
    EXPECT_EQ(a->KeyInput.Char, L'A') << c.what;
    EXPECT_TRUE(a->KeyInput.Shift) << c.what;
    EXPECT_NE(recorder_.key(irr::KEY_KEY_A, false), nullptr) << c.what;
    EXPECT_NE(recorder_.key(irr::KEY_ESCAPE, true), nullptr) << c.what;
}

TEST_P(WindowInputTest, TheCloseBoxClosesTheDevice)
{
    const Case& c = GetParam();
    makeDevice(c);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(runUntil([&] { return viewable(); })) << c.what;
    // What a window manager sends when the close box is clicked.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window_->id();
    e.xclient.message_type = XInternAtom(observer_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(observer_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With no event mask the server delivers the event to the client that created the window. That
    // is GameWindow, not the engine, so the request has to get from serviceEvents() to the device.
    XSendEvent(observer_, window_->id(), False, NoEventMask, &e);
    XFlush(observer_);
    bool open = true;
    // runUntil() ignores what run() returns, and here that is the very thing tested: false means
    // the device was told to close.
    for (int i = 0; i < 500 && open; ++i) {
        window_->serviceEvents();
        open = device_->run();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(open) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Drivers, WindowInputTest,
                         ::testing::Values(Case{"OpenGL, borderless", irr::video::EDT_OPENGL, false},
                                           Case{"OpenGL, captioned", irr::video::EDT_OPENGL, true},
                                           Case{"software, borderless", irr::video::EDT_BURNINGSVIDEO, false},
                                           Case{"software, captioned", irr::video::EDT_BURNINGSVIDEO, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest allows no spaces or commas in these names, so the text
                             // of the case cannot serve. The first case becomes OpenGlBorderless.
                             return std::string(info.param.driver == irr::video::EDT_OPENGL ? "OpenGl" : "Software") +
                                    (info.param.captioned ? "Captioned" : "Borderless");
                         });

} // namespace
} // namespace kelvane
