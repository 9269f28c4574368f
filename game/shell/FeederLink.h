#pragma once
// The host link seam over the feeder.

#include "game/shell/HostLink.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvane {

class MessageBoard;
class SettingsFile;

// Creates the feeder from the game's arguments (launch words applied to
// `cfg`, which outlives it; first connection attempted), its messages on
// `messages`, and returns the seam the loop and keys use.
std::unique_ptr<HostLink> createFeederLink(const std::vector<std::string>& args, SettingsFile& cfg,
                                           MessageBoard& messages);

} // namespace kelvane
