#pragma once
// Whether a serial port named COM<n> exists on this computer.

#include <string>

namespace kelvane {

// True when COM<n>'s device path (the one the game's link opens) is a
// character device, and, for an on-board ttyS port, the kernel knows a UART
// behind it: Linux makes ttyS0..ttyS31 whether or not the hardware is there.
bool serialPortExists(int n);

// The same test on a device path; `sysClassTty` is where the kernel's tty
// attributes are, replaceable in tests.
bool serialDeviceExists(const std::string& devicePath, const std::string& sysClassTty = "/sys/class/tty");

} // namespace kelvane
