#pragma once
// Reading an XML data file for the engine's own reader, which trusts its
// input: the text comes back only when it passes the well-formedness check.

#include <irrlicht.h>

#include <string>

namespace kelvane {

// The whole of `file` when it is XML the engine's reader can take; empty when
// it is empty, too large, cut short or not well-formed.
std::string readCheckedXml(irr::io::IReadFile* file);

} // namespace kelvane
