/*
 * Keeps one replaceable message and a capped list of status lines in file-level state; an empty
 * message counts as none, so showing empty text clears it.
 */
#include "core/Messages.h"

namespace kelvane {
namespace {
std::string message;
std::vector<std::string> lines;
} // namespace

void showMessage(const std::string& text) { message = text; }
void clearMessage() { message.clear(); }
const std::string& currentMessage() { return message; }
bool hasMessage() { return !message.empty(); }

void addStatusLine(const std::string& text)
{
    if (lines.size() < kMaxStatusLines) lines.push_back(text);
}
const std::vector<std::string>& statusLines() { return lines; }
void clearStatusLines() { lines.clear(); }

} // namespace kelvane
