#pragma once
// The host link seam over the feeder.

#include "game/shell/HostLink.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvane {

class MessageBoard;

// Creates the feeder from the game's arguments (launch words applied, first
// connection attempted), its messages on `messages`, and returns the seam the
// loop and keys use.
std::unique_ptr<HostLink> createFeederLink(const std::vector<std::string>& args, MessageBoard& messages);

} // namespace kelvane
