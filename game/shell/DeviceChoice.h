#pragma once
// Which engine driver each `render_system` value selects on this platform,
// and the size of the window the device is made in.
// There is no Direct3D here: the Direct3D 9 default means the best
// hardware driver (OpenGL) with a retry on the software renderer, and any
// other value means the software renderer straight away.

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <irrlicht.h>

#include <string>

namespace kelvane {

struct DriverChoice {
    irr::video::E_DRIVER_TYPE first;
    bool retryOnSoftware;  // a failed first device is retried once in software
};

DriverChoice chooseDriver(Renderer renderer);

constexpr irr::video::E_DRIVER_TYPE kSoftwareDriver = irr::video::EDT_BURNINGSVIDEO;

// The largest window side when the screen's size is not known.
constexpr irr::u32 kMaxWindowSide = 8192;

// The window's client size from `window_width` and `window_height` (below
// 640 or 480 gives 800 or 600), cut to `screen` (a zero size: not known,
// then kMaxWindowSide) but never below those minimums; a cut is logged. A
// size past the screen's makes the GL driver fault.
irr::core::dimension2du windowSize(const SettingsFile& cfg, const irr::core::dimension2du& screen);

} // namespace kelvane
