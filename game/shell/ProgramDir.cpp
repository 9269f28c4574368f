#include "shell/ProgramDir.h"

#include "core/Log.h"

#include <climits>
#include <unistd.h>

namespace kelvane {

std::string programDirectory()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string file(path, static_cast<std::size_t>(n));
    std::size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash == 0) return "";
    return file.substr(0, slash);
}

void changeToProgramDirectory()
{
    std::string dir = programDirectory();
    if (!dir.empty() && chdir(dir.c_str()) == 0)
        logPrint("Changing dir to %s\n", dir.c_str());
    else
        logPrint("Could not change working dir.\n");
}

} // namespace kelvane
