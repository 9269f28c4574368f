#pragma once
// Draws the full-screen message, message lines and status lines, and holds
// the GUI fonts the game loads for them.

#include <irrlicht.h>

#include <string>

namespace kelvane {

struct GameFonts {
    irr::gui::IGUIFont* message = nullptr;  // message lines; the engine's font when missing
    irr::gui::IGUIFont* status = nullptr;   // status lines; required
};

// Top of message line `line` on a screen `height` pixels high.
int messageLineTop(int height, int line);

// Splits a message into its drawn lines: each CR or LF ends a line, and a
// break right where a line would start is an empty line.
struct MessageLine {
    std::string text;
    int line;
};
void forEachMessageLine(const std::string& message, void (*draw)(const MessageLine&, void*), void* context);

// The game's one screen of messages, made by the composition root: it loads
// its fonts from the device's GUI (which keeps them) and draws on the
// device's driver.
class MessageScreen {
public:
    explicit MessageScreen(irr::IrrlichtDevice* device) : device_(device) {}

    // Loads the message font (the built-in font stands in when it is missing).
    void loadMessageFont();
    // Loads the status-line font; false when it is missing.
    bool loadStatusFont();
    const GameFonts& fonts() const { return fonts_; }

    // The full-screen message, when there is one (false otherwise).
    bool drawMessageScreen();
    void drawMessageLine(const std::string& text, int line) const;
    // Draws the frame's status lines (when the status font is there) and empties them.
    void drawStatusLines() const;

private:
    irr::IrrlichtDevice* device_;
    GameFonts fonts_;
};

} // namespace kelvane
