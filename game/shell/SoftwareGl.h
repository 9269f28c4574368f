#pragma once
// Mesa's software rasterisers (llvmpipe, softpipe) shade a frame's pixels on
// the processor's cores when GL flushes, mostly at the end of the scene. The
// game waits for that before the HUD takes the newest feedback values, so
// that only the HUD's own drawing and the swap lie between those values and
// the screen; the swap would have waited for the same work anyway. A GPU
// works beside the processor, and there such a wait would cost frames.

namespace irr::video { class IVideoDriver; }

namespace kelvane {

// The driver is OpenGL and its renderer one of Mesa's software rasterisers.
// Needs the driver's context current. Logs which renderer it is.
bool rendersInSoftware(irr::video::IVideoDriver* driver);

// Waits until GL has drawn everything asked of it so far.
void finishGlWork();

} // namespace kelvane
