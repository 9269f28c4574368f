#pragma once
// The engine's own XML reader trusts its input; every XML data file (scene
// files, fonts, tree designs) passes this well-formedness check first. It
// takes what that reader takes: UTF-8, and UTF-16 or UTF-32 in either byte
// order with a byte order mark (the engine writes scenes as UTF-32).

#include <cstddef>

namespace kelvane {

constexpr long kMaxXmlFileBytes = 64L * 1024 * 1024;

bool isWellFormedXml(const char* text, std::size_t size);

} // namespace kelvane
