#include "platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>

// Each signal that a session script, a service manager or Ctrl+C sends
// sets the quit flag and nothing else: the process goes on to quit as on Escape.
using namespace kelvane;

TEST(QuitSignals, TermIntAndHupSetTheQuitFlag)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        std::atomic<bool> quit{false};
        installQuitSignals(quit);
        std::raise(sig);
        EXPECT_TRUE(quit) << sig;
        EXPECT_EQ(kelvane::quitSignal(), sig);
    }
}
