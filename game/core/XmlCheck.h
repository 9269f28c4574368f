#pragma once
// The engine's own XML reader trusts its input; every XML data file (scene
// files, tree designs) passes this well-formedness check first.

#include <cstddef>

namespace kelvane {

constexpr long kMaxXmlFileBytes = 64L * 1024 * 1024;

bool isWellFormedXml(const char* text, std::size_t size);

} // namespace kelvane
