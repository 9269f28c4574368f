#pragma once
// Where session records go, and the folder of one session: named by its
// start time, never one that exists already. Also finds the sessions whose
// game died (SIGKILL, a crash, a power cut) and says so in their session.json.

#include <string>
#include <vector>

#include "game/record/RecordText.h"
#include "settings/SettingsPlace.h"

namespace kelvane::record {

// `recordsDir` when set (relative to the program folder); else records/
// beside the game when its folder is writable, else the user's state folder
// ($XDG_STATE_HOME/kelvane/records).
std::string recordsRoot(const SettingsPlace& place, const std::string& recordsDir);

struct SessionFolder {
    std::string path;  // root/2026-12-31T10-15-02 (a suffix -2, -3 ... when taken)
    std::string name;  // its last part
};

// Makes the root (with its parents) and a new session folder in it. False,
// with the reason, when either cannot be made.
bool makeSessionFolder(const std::string& root, WallClock::time_point start, SessionFolder& out, std::string& error);

// session.json's word for a session whose game is still running.
inline constexpr const char* kRunning = "running";
// ... and for one found at a later start with its game gone.
inline constexpr const char* kUnfinished = "unfinished";

// The earlier sessions in `root` still marked running whose folder no
// living game holds (their writer's lock went with the process): each one's
// session.json now says unfinished and when that was found. Their names,
// oldest first.
std::vector<std::string> noteUnfinishedSessions(const std::string& root, WallClock::time_point now);

} // namespace kelvane::record
