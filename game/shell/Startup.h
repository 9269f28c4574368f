#pragma once
// The game's entry: working directory, log, devices, then the loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvane {

class HostLink;
class MessageBoard;

// Makes the host link from the game's arguments (merging the host's launch
// words into the settings) and attempts the first connection; the link's
// messages go on the board it is handed.
using HostLinkFactory =
    std::function<std::unique_ptr<HostLink>(const std::vector<std::string>& args, MessageBoard& messages)>;

int runGame(int argc, char** argv, const HostLinkFactory& makeHostLink);

} // namespace kelvane
