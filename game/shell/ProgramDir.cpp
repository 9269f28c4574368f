/*
 * Finds the folder of the running executable through /proc and makes it the working directory,
 * then settles where settings and log go before logging what happened.
 */
#include "game/shell/ProgramDir.h"

#include "game/core/Log.h"
#include "settings/SettingsPlace.h"

#include <climits>
#include <unistd.h>

namespace kelvane {

std::string programDirectory()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    // readlink adds no terminating zero, so the length comes from n.
    std::string file(path, static_cast<std::size_t>(n));
    std::size_t slash = file.rfind('/');
    // A program right in the root folder also counts as not found.
    if (slash == std::string::npos || slash == 0) return "";
    return file.substr(0, slash);
}

SettingsPlace changeToProgramDirectory()
{
    const std::string dir = programDirectory();
    const bool changed = !dir.empty() && chdir(dir.c_str()) == 0;
    // The log's place is settled before its first line opens it.
    const SettingsPlace place = settingsPlace(changed ? dir : std::string());
    // Kept for later: a failure here is logged only once setLogFile has run.
    std::string folderError;
    const bool folders = makeSettingsFolders(place, folderError);
    setLogFile(place.logFile.c_str());
    if (changed)
        logPrint("Changing dir to %s\n", dir.c_str());
    else
        logPrint("Could not change working dir.\n");
    logPrint("%s\n", describeSettingsPlace(place).c_str());
    if (!folders) logPrint("Could not make the settings folder %s\n", folderError.c_str());
    return place;
}

} // namespace kelvane
