/*
 * Decides whether settings and log stay beside the program or move to the user's folders, and
 * supplies what follows from that choice. settingsPlace() decides by testing the program folder,
 * and its result is handed to the other functions, which create the folders, layer the two
 * settings files and describe the outcome. Outside the program folder, makeSettingsFolders() has
 * to succeed before a save can count on its folder. The reader keeps its own copy of the place, so
 * later changes to the original do not reach it.
 */
#include "settings/SettingsPlace.h"

#include "settings/SettingsKeys.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane {
namespace {

const char* processLookup(const char* name) { return std::getenv(name); }

std::string homeFolder(const EnvironmentLookup& env)
{
    if (const char* home = env("HOME"); home && home[0] == '/') return home;
    // Used when HOME is unset or relative; the entry is that of the real user, not the effective
    // one.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return "";
}

// An XDG base folder: the variable when it holds an absolute path (the
// standard says to ignore a relative one), else the default under home.
std::string baseFolder(const EnvironmentLookup& env, const char* variable, const char* underHome)
{
    if (const char* value = env(variable); value && value[0] == '/') return value;
    const std::string home = homeFolder(env);
    return home.empty() ? "" : home + "/" + underHome;
}

std::string folderOf(const std::string& file)
{
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

bool makeFolders(const std::string& path, std::string& error)
{
    std::string partial;
    std::size_t pos = 0;
    // For /a/b this tries /a, then /a/b. Searching from pos + 1 steps over the leading slash, and
    // on the last pass pos is npos, so substr takes the whole path.
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        // An existing entry is no failure here, whatever its kind; new folders are open to their
        // owner alone.
        if (partial.empty() || mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
        error = partial + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // EEXIST is also what a plain file of that name gives, so the end of the path is checked to be
    // a folder.
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = path + ": not a folder";
        return false;
    }
    return true;
}

} // namespace

SettingsPlace settingsPlace(const std::string& programDir, const EnvironmentLookup& lookup)
{
    const EnvironmentLookup env = lookup ? lookup : EnvironmentLookup(processLookup);
    SettingsPlace place;
    place.settingsFile = keys::kGameCfg;
    place.logFile = "log.txt";
    // Creating a file in a folder takes both write and search permission. An empty programDir also
    // keeps the relative names.
    if (programDir.empty() || access(programDir.c_str(), W_OK | X_OK) == 0) return place;

    const std::string config = baseFolder(env, "XDG_CONFIG_HOME", ".config");
    const std::string state = baseFolder(env, "XDG_STATE_HOME", ".local/state");
    // Without a home there is nowhere better than the program folder.
    if (config.empty() || state.empty()) return place;
    place.inProgramFolder = false;
    place.settingsFile = config + "/kelvane/" + keys::kGameCfg;
    place.defaultsFile = programDir + "/" + keys::kGameCfg;
    place.logFile = state + "/kelvane/log.txt";
    return place;
}

bool makeSettingsFolders(const SettingsPlace& place, std::string& error)
{
    if (place.inProgramFolder) return true;
    // Stops at the first failure, so the error describes that one.
    return makeFolders(folderOf(place.settingsFile), error) && makeFolders(folderOf(place.logFile), error);
}

SettingsFile::Reader placeReader(SettingsFile::Reader base, const SettingsPlace& place)
{
    return [base = std::move(base), place](const std::string& name, std::string& text) {
        // Only the bare name is redirected; a full path to a game.cfg goes to the base reader
        // unchanged.
        if (name != keys::kGameCfg || place.inProgramFolder) return base(name, text);
        bool any = false;
        for (const std::string* file : {&place.defaultsFile, &place.settingsFile}) {
            std::string piece;
            // Either file alone is enough. Each is read into its own piece, so nothing from a
            // failed read reaches the text.
            if (file->empty() || !base(*file, piece)) continue;
            any = true;
            // A line break between the two, so that a last line without one
            // does not run into the user's first.
            text += piece;
            text += '\n';
        }
        return any;
    };
}

std::string describeSettingsPlace(const SettingsPlace& place)
{
    if (place.inProgramFolder) return "Settings and log in the program folder.";
    return "Settings in " + place.settingsFile + " (defaults " + place.defaultsFile + "), log in " +
           place.logFile + ".";
}

} // namespace kelvane
