#pragma once
#include <string>

#include "settings/SettingsPlace.h"

namespace kelvane {

// The folder of the running program ("" when it cannot be found).
std::string programDirectory();

// Makes the program's folder the working directory, puts the log where the
// settings place says, logging both; returns the place.
SettingsPlace changeToProgramDirectory();

} // namespace kelvane
