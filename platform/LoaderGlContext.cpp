#include "platform/LoaderGlContext.h"

#include "platform/XErrorTrap.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace kelvane {
namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }

// A 1x1 pbuffer the context can be bound to, or none. Some servers make the
// pbuffer but cannot draw to it (a display of several screens joined by
// Xinerama refuses the GC that the GL library makes on it). Binding the
// context once here, before the loader thread exists, tells; the main
// thread's binding is restored.
GLXPbuffer usablePbuffer(Display* d, GLXFBConfig config, GLXContext context)
{
    const GLXContext mainContext = glXGetCurrentContext();
    const GLXDrawable draw = glXGetCurrentDrawable();
    const GLXDrawable read = glXGetCurrentReadDrawable();
    XSync(d, False);
    XErrorTrap trap;
    const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    GLXPbuffer pbuffer = glXCreatePbuffer(d, config, size);
    XSync(d, False);
    const bool bound = pbuffer && !trap.caught() && glXMakeContextCurrent(d, pbuffer, pbuffer, context) == True;
    XSync(d, False);
    glXMakeContextCurrent(d, draw, read, mainContext);
    XSync(d, False);
    if (pbuffer && (!bound || trap.caught())) {
        glXDestroyPbuffer(d, pbuffer);
        XSync(d, False);
        pbuffer = 0;
    }
    return pbuffer;
}
} // namespace

void initX11Threads() { XInitThreads(); }

LoaderGlContext::~LoaderGlContext()
{
    if (!context_) return;
    if (pbuffer_) glXDestroyPbuffer(dpy(display_), pbuffer_);
    glXDestroyContext(dpy(display_), static_cast<GLXContext>(context_));
}

bool LoaderGlContext::create(void* display, unsigned long window, void* mainContext)
{
    if (!display || !mainContext) return false;
    Display* d = dpy(display);
    GLXContext main = static_cast<GLXContext>(mainContext);
    int configId = 0;
    if (glXQueryContext(d, main, GLX_FBCONFIG_ID, &configId) != Success) return false;
    const int wanted[] = {GLX_FBCONFIG_ID, configId, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(d, DefaultScreen(d), wanted, &count);
    if (!configs || count < 1) {
        if (configs) XFree(configs);
        return false;
    }
    GLXFBConfig config = configs[0];
    XFree(configs);

    // A server that cannot share the main context refuses with an X error.
    XErrorTrap trap;
    GLXContext shared = glXCreateNewContext(d, config, GLX_RGBA_TYPE, main, True);
    XSync(d, False);
    if (shared && trap.caught()) {
        glXDestroyContext(d, shared);
        XSync(d, False);
        shared = nullptr;
    }
    if (!shared) return false;

    int drawables = 0;
    glXGetFBConfigAttrib(d, config, GLX_DRAWABLE_TYPE, &drawables);
    if (drawables & GLX_PBUFFER_BIT) pbuffer_ = usablePbuffer(d, config, shared);
    display_ = display;
    window_ = window;
    context_ = shared;
    return true;
}

bool LoaderGlContext::makeCurrent()
{
    if (!context_) return false;
    if (pbuffer_)
        return glXMakeContextCurrent(dpy(display_), pbuffer_, pbuffer_, static_cast<GLXContext>(context_)) == True;
    return glXMakeCurrent(dpy(display_), window_, static_cast<GLXContext>(context_)) == True;
}

bool LoaderGlContext::release()
{
    if (!context_) return false;
    // Everything the loader made must be complete before the main context uses it.
    glFinish();
    return glXMakeContextCurrent(dpy(display_), None, None, nullptr) == True;
}

} // namespace kelvane

namespace kelvane {
void swapWindowBuffers(void* display, unsigned long window)
{
    // The engine may draw into a GLX window made for the X window; what is
    // current on this thread is what must be swapped.
    const GLXDrawable current = glXGetCurrentDrawable();
    const GLXDrawable target = current ? current : window;
    if (display && target) glXSwapBuffers(static_cast<Display*>(display), target);
}
} // namespace kelvane
