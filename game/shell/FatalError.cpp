#include "game/shell/FatalError.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace kelvane {

void fatalError(const std::string& text)
{
    // The message box needs a display; a headless run still gets the text.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Fatal Error", text.c_str(), nullptr) != 0)
        std::fprintf(stderr, "Fatal Error: %s\n", text.c_str());
    std::exit(1);
}

} // namespace kelvane
