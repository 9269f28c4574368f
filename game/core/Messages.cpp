/*
 * Keeps one full-screen message, which a fatal one locks until clearMessage, and a capped list of
 * status lines.
 */
#include "game/core/Messages.h"

#include "game/core/Log.h"

namespace kelvane {

void MessageBoard::showMessage(const std::string& text)
{
    if (!fatal_) message_ = text;
}

void MessageBoard::showFatalMessage(const std::string& text)
{
    // Logged before the test, so a later fatal condition still leaves its line.
    logPrint("%s\n", text.c_str());
    if (fatal_) return;
    message_ = text;
    fatal_ = true;
}

void MessageBoard::clearMessage()
{
    message_.clear();
    fatal_ = false;
}

void MessageBoard::addStatusLine(const std::string& text)
{
    if (lines_.size() < kMaxStatusLines) lines_.push_back(text);
}

} // namespace kelvane
