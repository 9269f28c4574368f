#pragma once
#include <string>

namespace kelvane {

// Shows a blocking "Fatal Error" box (standard error when there is no
// display), then ends the process with exit code 1.
[[noreturn]] void fatalError(const std::string& text);

} // namespace kelvane
