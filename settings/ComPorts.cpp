/*
 * Turns a port number into a device path: a non-empty environment variable wins for any number,
 * then three fixed ranges, each counted from zero.
 */
#include "settings/ComPorts.h"

#include <cstdlib>

namespace kelvane {

std::string comPortDevicePath(int n)
{
    std::string var = "KELVANE_COM" + std::to_string(n);
    if (const char* mapped = std::getenv(var.c_str()); mapped && *mapped) return mapped;
    if (n >= 1 && n <= 16) return "/dev/ttyS" + std::to_string(n - 1);
    if (n >= 17 && n <= 24) return "/dev/ttyUSB" + std::to_string(n - 17);
    if (n >= 25 && n <= 32) return "/dev/ttyACM" + std::to_string(n - 25);
    return "";
}

} // namespace kelvane
