#pragma once
// Which engine driver each `render_system` value selects on this platform.
// There is no Direct3D here: the Direct3D 9 default means the best
// hardware driver (OpenGL) with a retry on the software renderer, and any
// other value means the software renderer straight away.

#include <irrlicht.h>

#include <string>

namespace kelvane {

struct DriverChoice {
    irr::video::E_DRIVER_TYPE first;
    bool retryOnSoftware;  // a failed first device is retried once in software
};

DriverChoice chooseDriver(const std::string& renderSystem);

constexpr irr::video::E_DRIVER_TYPE kSoftwareDriver = irr::video::EDT_BURNINGSVIDEO;

} // namespace kelvane
