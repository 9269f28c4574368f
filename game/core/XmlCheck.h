#pragma once
// The engine's own XML reader trusts its input; every XML data file (scene
// files, fonts, tree designs) passes this check first: well-formed, free of
// what that reader scans past the end of (a document type declaration, '<'
// or '>' inside a comment or processing instruction, a NUL byte in text
// without a byte order mark), and in an encoding it reads: UTF-8, and UTF-16
// or UTF-32 in either byte order with a byte order mark (the engine writes
// scenes as UTF-32).

#include <cstddef>

namespace kelvane {

constexpr long kMaxXmlFileBytes = 64L * 1024 * 1024;

bool isWellFormedXml(const char* text, std::size_t size);

} // namespace kelvane
