#pragma once
// The GUI fonts the game draws with. The engine reads a font's XML with its
// own reader, which reads past the end of a file cut inside an element, so
// each font file passes the well-formedness check first.

#include <irrlicht.h>

namespace kelvane {

// The font `name` through the engine's GUI (cached there), from the working
// directory or a resource archive. A missing file gives nullptr, as the
// engine does (it logs why); a damaged one gives the engine's built-in font
// with a line in the log.
irr::gui::IGUIFont* loadFont(irr::IrrlichtDevice* device, const irr::io::path& name);

} // namespace kelvane
