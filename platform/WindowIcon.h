#pragma once
// Sets an X11 window's icon (_NET_WM_ICON) from 32-bit ARGB pixels.

#include <cstdint>
#include <vector>

namespace kelvane {

void setWindowIcon(void* display, unsigned long window, const std::vector<std::uint32_t>& argb, unsigned width,
                   unsigned height);

} // namespace kelvane
