#pragma once
// How a Windows-style "COM<n>" port number maps to a device path here.
// Shared by the game's host link and the configurator's port list, so a
// number saved by one opens the same device in the other.
//
//   KELVANE_COM<n>=<path> in the environment points COM<n> at any path
//   (a pseudo-terminal in tests, a by-id link on a real set-up); otherwise
//   COM1..COM16  -> /dev/ttyS0..15    (on-board and PCI ports)
//   COM17..COM24 -> /dev/ttyUSB0..7   (USB serial adapters)
//   COM25..COM32 -> /dev/ttyACM0..7   (USB CDC devices)

#include <string>

namespace kelvane {

constexpr int kFirstComPort = 1;
constexpr int kLastComPort = 32;

// The device path of COM<n>, or "" when n is outside 1..32 and not mapped.
std::string comPortDevicePath(int n);

} // namespace kelvane
