/*
 * Works out a first driver with a retry flag, and a window size bounded by the screen; no device
 * or window is made here.
 */
#include "game/shell/DeviceChoice.h"

#include "game/core/Log.h"
#include "settings/SettingsKeys.h"

#include <algorithm>

namespace kelvane {

DriverChoice chooseDriver(Renderer renderer)
{
    switch (renderer) {
    case Renderer::OpenGL: return {irr::video::EDT_OPENGL, false};
    // The same first driver as for OpenGL, but a failure may be retried in software.
    case Renderer::Direct3D9: return {irr::video::EDT_OPENGL, true};
    case Renderer::Direct3D8: break;
    }
    return {kSoftwareDriver, false};
}

irr::core::dimension2du windowSize(const SettingsFile& cfg, const irr::core::dimension2du& screen)
{
    const irr::core::dimension2du asked(keys::windowWidth.read(cfg), keys::windowHeight.read(cfg));
    // One zero side makes the whole screen size count as unknown.
    const bool known = screen.Width > 0 && screen.Height > 0;
    // The setting's minimum wins over a smaller screen: 600 wide with a minimum of 640 still
    // allows 640.
    const irr::u32 maxWidth = std::max(known ? screen.Width : kMaxWindowSide, keys::windowWidth.min);
    const irr::u32 maxHeight = std::max(known ? screen.Height : kMaxWindowSide, keys::windowHeight.min);
    // Each side is cut by itself: 1000x900 on a 1280x800 screen becomes 1000x800.
    const irr::core::dimension2du size(std::min(asked.Width, maxWidth), std::min(asked.Height, maxHeight));
    if (size != asked) {
        if (known)
            logPrint("Window size %ux%u does not fit the screen (%ux%u); using %ux%u.\n", asked.Width, asked.Height,
                     screen.Width, screen.Height, size.Width, size.Height);
        else
            logPrint("Window size %ux%u is beyond %u; using %ux%u.\n", asked.Width, asked.Height, kMaxWindowSide,
                     size.Width, size.Height);
    }
    return size;
}

} // namespace kelvane
