#pragma once
// Draws the full-screen message, message lines and status lines, and holds
// the GUI fonts the game loads.

#include <irrlicht.h>

#include <string>

namespace kelvane {

struct GameFonts {
    irr::gui::IGUIFont* message = nullptr;  // message lines; the engine's font when missing
    irr::gui::IGUIFont* status = nullptr;   // status lines; required
};

GameFonts& gameFonts();

// Loads the message font (the built-in font stands in when it is missing).
void loadMessageFont();
// Loads the status-line font; false when it is missing.
bool loadStatusFont();

// Top of message line `line` on a screen `height` pixels high.
int messageLineTop(int height, int line);

// Splits a message into its drawn lines: each CR or LF ends a line, and a
// break right where a line would start is an empty line.
struct MessageLine {
    std::string text;
    int line;
};
void forEachMessageLine(const std::string& message, void (*draw)(const MessageLine&, void*), void* context);

bool drawMessageScreen();
void drawMessageLine(const std::string& text, int line);
void drawStatusLines();

} // namespace kelvane
