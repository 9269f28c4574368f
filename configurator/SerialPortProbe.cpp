/*
 * Tests for a serial port through the file system and, for ttyS devices, the kernel's tty
 * attributes.
 */
#include "configurator/SerialPortProbe.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "settings/ComPorts.h"

namespace kelvane {

bool serialDeviceExists(const std::string& devicePath, const std::string& sysClassTty)
{
    if (devicePath.empty()) return false;
    struct stat st {};
    if (stat(devicePath.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;

    char resolved[PATH_MAX];
    if (!realpath(devicePath.c_str(), resolved)) return false;
    const std::string full = resolved;
    const std::string name = full.substr(full.rfind('/') + 1);
    // Uses the resolved path, so a link that leads to a ttyS device gets the UART test too.
    if (full.compare(0, 9, "/dev/ttyS") != 0) return true;

    // The serial core's "type" attribute is 0 (unknown) for a port without a UART.
    std::ifstream type(sysClassTty + "/" + name + "/type");
    int uart = 0;
    // An attribute that is missing or not a number counts as no port.
    return type >> uart && uart != 0;
}

bool serialPortExists(int n) { return serialDeviceExists(comPortDevicePath(n)); }

} // namespace kelvane
