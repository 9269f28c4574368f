/*
 * Decides where session records live, claims a fresh folder for each session and, at a later
 * start, corrects the records of sessions that never ended. The file system carries the shared
 * state: mkdir settles who owns a name, and a lock on the session folder tells whether its game
 * still runs. A session's status is found and changed as plain text inside session.json.
 */
#include "game/record/RecordFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::record {
namespace {

// Creates each prefix in turn: "a/b/c" tries "a", "a/b" and "a/b/c". The search starts one past
// the last slash, so a leading slash never yields an empty prefix.
bool makeFolders(const std::string& path, std::string& error)
{
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        const std::string partial = path.substr(0, pos);
        if (partial.empty() || ::mkdir(partial.c_str(), 0755) == 0 || errno == EEXIST) continue;
        error = partial + ": " + std::strerror(errno);
        return false;
    }
    // EEXIST is also what mkdir reports for an ordinary file of that name, so only this check
    // proves that the result is a folder.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = path + ": not a folder";
        return false;
    }
    return true;
}

// Matched byte for byte, so the spacing here has to agree with the code that writes session.json.
std::string runningField() { return std::string("\"how_ended\": \"") + kRunning + "\""; }

// Replaces the file whole, so that a reader sees the old one or the new one.
bool replaceFile(const std::string& path, const std::string& content)
{
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        // A failed write returns before the rename, which leaves the old file as it was.
        if (!out.flush()) return false;
    }
    return ::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

std::string recordsRoot(const SettingsPlace& place, const std::string& recordsDir)
{
    if (!recordsDir.empty()) return recordsDir;
    if (place.inProgramFolder) return "records";
    // "state/game.log" gives "state/records"; a log file without a slash gives "./records".
    const std::size_t slash = place.logFile.rfind('/');
    return (slash == std::string::npos ? std::string(".") : place.logFile.substr(0, slash)) + "/records";
}

bool makeSessionFolder(const std::string& root, WallClock::time_point start, SessionFolder& out, std::string& error)
{
    if (!makeFolders(root, error)) return false;
    const std::string base = folderTime(start);
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        const std::string path = root + "/" + name;
        // mkdir is the test and the claim in one: two games started in the
        // same second get two folders.
        if (::mkdir(path.c_str(), 0755) == 0) {
            out = {path, name};
            return true;
        }
        if (errno != EEXIST) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
    }
    error = root + "/" + base + ": every name taken";
    return false;
}

std::vector<std::string> noteUnfinishedSessions(const std::string& root, WallClock::time_point now)
{
    std::vector<std::string> found;
    DIR* dir = ::opendir(root.c_str());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        const std::string folder = root + "/" + name;
        const std::string file = folder + "/session.json";
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        std::string json = text.str();
        const std::size_t at = json.find(runningField());
        if (at == std::string::npos) continue;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        // Non-blocking, so a running game does not stall this start. The kernel releases a flock
        // when its holder dies. A failure of any kind counts as alive, which leaves the record
        // untouched.
        const bool alive = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!alive) {
            const std::string marked = std::string("\"how_ended\": \"") + kUnfinished + "\",\n  \"found_unfinished\": " +
                                       jsonString(isoTime(now));
            json.replace(at, runningField().size(), marked);
            // A session is reported only once its file is rewritten; otherwise it still says
            // running and the next start tries again.
            if (replaceFile(file, json)) found.push_back(name);
        }
        ::close(fd);
    }
    ::closedir(dir);
    // readdir returns entries in no set order; the names begin with year, month, day and time, so
    // text order follows start time.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace kelvane::record
