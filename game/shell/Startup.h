#pragma once
// The game's entry: working directory, log, devices, then the loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvane {

class HostLink;
class MessageBoard;
class SettingsFile;

// Makes the host link from the game's arguments (merging the host's launch
// words into the game's settings `cfg`, which outlive the link) and attempts
// the first connection; the link's messages go on the board it is handed.
using HostLinkFactory = std::function<std::unique_ptr<HostLink>(const std::vector<std::string>& args,
                                                                SettingsFile& cfg, MessageBoard& messages)>;

int runGame(int argc, char** argv, const HostLinkFactory& makeHostLink);

} // namespace kelvane
