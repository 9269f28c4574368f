// X errors under a trap, against a real (virtual) X server: noted instead of
// ending the process, kept to the innermost trap, and the handler from before
// back when the traps end.
#include "platform/XErrorTrap.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace kelvane {
namespace {

int sentinelCalls = 0;
int sentinel(Display*, XErrorEvent*)
{
    ++sentinelCalls;
    return 0;
}

class XErrorTrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "needs an X display";
    }
    void TearDown() override
    {
        if (display_) XCloseDisplay(display_);
    }
    // A request the server refuses: there is no such window.
    void refusedRequest() { XMapWindow(display_, 0x1); }

    Display* display_ = nullptr;
};

TEST_F(XErrorTrapTest, ARefusedRequestIsNotedAndThePreviousHandlerIsBackAfter)
{
    int (*before)(Display*, XErrorEvent*) = XSetErrorHandler(sentinel);
    sentinelCalls = 0;
    {
        XErrorTrap trap;
        EXPECT_FALSE(trap.caught());
        refusedRequest();
        XErrorTrap::sync(display_);
        EXPECT_TRUE(trap.caught());
        EXPECT_EQ(trap.count(), 1);
        EXPECT_EQ(trap.firstError().rfind("BadWindow", 0), 0u) << trap.firstError();
        EXPECT_NE(trap.firstError().find("request 8."), std::string::npos) << trap.firstError();  // X_MapWindow
    }
    EXPECT_EQ(sentinelCalls, 0);
    refusedRequest();
    XSync(display_, False);
    EXPECT_EQ(sentinelCalls, 1);
    EXPECT_EQ(XSetErrorHandler(before), sentinel);
}

TEST_F(XErrorTrapTest, TheInnermostTrapTakesTheErrorsOfItsStretch)
{
    XErrorTrap outer;
    {
        XErrorTrap inner;
        refusedRequest();
        refusedRequest();
        XErrorTrap::sync(display_);
        EXPECT_EQ(inner.count(), 2);
    }
    EXPECT_FALSE(outer.caught());
    refusedRequest();
    XErrorTrap::sync(display_);
    EXPECT_EQ(outer.count(), 1);
}

} // namespace
} // namespace kelvane
