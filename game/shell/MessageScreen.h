#pragma once
// Draws the full-screen message, message lines and status lines, and holds
// the GUI fonts the game loads for them.

#include "game/core/Messages.h"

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

// The game's one screen of messages, made by the composition root: it draws
// `board` on the device's driver with the fonts it loads from the device's
// GUI (which keeps them).
class MessageScreen {
public:
    MessageScreen(irr::IrrlichtDevice* device, MessageBoard& board) : device_(device), board_(board) {}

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
    MessageBoard& board_;
    GameFonts fonts_;
};

} // namespace kelvane
