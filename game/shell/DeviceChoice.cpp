#include "shell/DeviceChoice.h"

namespace kelvane {

DriverChoice chooseDriver(const std::string& renderSystem)
{
    if (renderSystem == "opengl") return {irr::video::EDT_OPENGL, false};
    if (renderSystem == "direct3d9") return {irr::video::EDT_OPENGL, true};
    return {kSoftwareDriver, false};
}

} // namespace kelvane
