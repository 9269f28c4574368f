#pragma once
// The game's entry: working directory, log, devices, then the loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvane {

class HostLink;

// Makes the host link from the game's arguments (merging the host's launch
// words into the settings) and attempts the first connection.
using HostLinkFactory = std::function<std::unique_ptr<HostLink>(const std::vector<std::string>& args)>;

int runGame(int argc, char** argv, const HostLinkFactory& makeHostLink);

} // namespace kelvane
