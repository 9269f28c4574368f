#pragma once
// A second OpenGL context that shares textures and lists with the engine's,
// for the course loader thread. The X display, window and main context come
// from the OpenGL driver's exposed video data.

namespace kelvane {

class LoaderGlContext {
public:
    LoaderGlContext() = default;
    ~LoaderGlContext();
    LoaderGlContext(const LoaderGlContext&) = delete;
    LoaderGlContext& operator=(const LoaderGlContext&) = delete;

    // Main thread, once. All three are the engine's (X11 Display*, Window, GLXContext).
    bool create(void* display, unsigned long window, void* mainContext);
    bool valid() const { return context_ != nullptr; }

    // Loader thread: bind / unbind the context.
    bool makeCurrent();
    bool release();

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long pbuffer_ = 0;  // a 1x1 drawable of our own when the config allows one
    void* context_ = nullptr;
};

// Makes every Xlib call thread-safe; first thing in main.
void initX11Threads();

} // namespace kelvane

namespace kelvane {
// Shows the back buffer of an engine window (main thread, main context current).
void swapWindowBuffers(void* display, unsigned long window);
} // namespace kelvane
