#pragma once
#include <string>

namespace kelvane {

// The folder of the running program ("" when it cannot be found).
std::string programDirectory();

// Makes the program's folder the working directory, logging the outcome.
void changeToProgramDirectory();

} // namespace kelvane
