/*
 * Tells from the GL renderer's name whether Mesa draws in software, and offers a wait for GL to
 * finish.
 */
#include "game/shell/SoftwareGl.h"

#include "game/core/Log.h"

#include <irrlicht.h>

#include <GL/gl.h>

#include <cstring>

namespace kelvane {

bool rendersInSoftware(irr::video::IVideoDriver* driver)
{
    if (!driver || driver->getDriverType() != irr::video::EDT_OPENGL) return false;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Without a current context glGetString gives null, and the answer is then false.
    if (!renderer) return false;
    const bool software = std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe");
    logPrint("GL renderer: %s%s.\n", renderer, software ? " (software: the scene is finished before the HUD)" : "");
    return software;
}

void finishGlWork() { glFinish(); }

} // namespace kelvane
