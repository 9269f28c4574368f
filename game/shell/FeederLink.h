#pragma once
// The host link seam over the process-wide feeder.

#include "game/shell/HostLink.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvane {

// Creates the feeder from the game's arguments (launch words applied, first
// connection attempted) and returns the seam the loop and keys use.
std::unique_ptr<HostLink> createFeederLink(const std::vector<std::string>& args);

} // namespace kelvane
