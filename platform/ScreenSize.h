#pragma once
// The size of the X server's default screen, asked before the game's window
// exists.

namespace kelvane {

// False (and nothing written) when no display can be opened.
bool defaultScreenSize(unsigned& width, unsigned& height);

} // namespace kelvane
