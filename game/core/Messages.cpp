#include "game/core/Messages.h"

#include "game/core/Log.h"

namespace kelvane {
namespace {
std::string message;
bool fatal = false;
std::vector<std::string> lines;
} // namespace

void showMessage(const std::string& text)
{
    if (!fatal) message = text;
}

void showFatalMessage(const std::string& text)
{
    logPrint("%s\n", text.c_str());
    if (fatal) return;
    message = text;
    fatal = true;
}

bool fatalMessageShown() { return fatal; }

void clearMessage()
{
    message.clear();
    fatal = false;
}
const std::string& currentMessage() { return message; }
bool hasMessage() { return !message.empty(); }

void addStatusLine(const std::string& text)
{
    if (lines.size() < kMaxStatusLines) lines.push_back(text);
}
const std::vector<std::string>& statusLines() { return lines; }
void clearStatusLines() { lines.clear(); }

} // namespace kelvane
