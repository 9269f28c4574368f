#pragma once
// The full-screen message (a condition the user must see; it freezes the
// game) and the status lines of the current frame. The composition root
// owns the one board and hands it to whatever shows a message; the shell
// draws it. Main thread only.

#include <string>
#include <vector>

namespace kelvane {

constexpr std::size_t kMaxStatusLines = 10;

class MessageBoard {
public:
    // Replaces the message; 8-bit text, lines split at CR or LF when drawn.
    // A fatal message on screen stays: this one is then not shown.
    void showMessage(const std::string& text);
    // A condition the game cannot run past (no fonts, no course): shown and
    // logged, and never replaced by a later message; only the first such stays.
    void showFatalMessage(const std::string& text);
    bool fatalMessageShown() const { return fatal_; }
    // Empties the board's message, a fatal one too.
    void clearMessage();
    const std::string& currentMessage() const { return message_; }
    bool hasMessage() const { return !message_.empty(); }

    // Queued for this frame; lines past the tenth are dropped.
    void addStatusLine(const std::string& text);
    const std::vector<std::string>& statusLines() const { return lines_; }
    void clearStatusLines() { lines_.clear(); }

private:
    std::string message_;
    bool fatal_ = false;
    std::vector<std::string> lines_;
};

} // namespace kelvane
