/*
 * Shows a loading picture whose alpha rises and falls, over black or over an overlay. The
 * constructor does the work that needs the engine: it decodes the picture, uploads it as a GL
 * texture and fixes its place. Each draw then measures the time since the last one, draws the
 * overlay, and puts the picture on top; the caller shows the result with present, whereas
 * drawStill presents by itself. With a driver other than OpenGL, no texture or canvas is made and
 * these calls do nothing.
 */
#include "game/shell/LoadingScreen.h"

#include "platform/LoaderGlContext.h"
#include "game/shell/GlCanvas.h"
#include "game/shell/MessageScreen.h"
#include "game/core/Random.h"

#include <GL/gl.h>
#include <irrlicht.h>

#include <vector>

namespace kelvane {
namespace {

const irr::video::SExposedVideoData* glData(irr::video::IVideoDriver* driver)
{
    if (!driver || driver->getDriverType() != irr::video::EDT_OPENGL) return nullptr;
    return &driver->getExposedVideoData();
}

} // namespace

float LoadingPulse::advance(float seconds)
{
    // Half a unit a second gives two seconds up and two down. A step past an end is cut to the end
    // and turns the direction: from 0.9 rising, 0.4 s would give 1.1, so the phase becomes 1 and
    // falls next. Testing the direction as well keeps a zero step at the end from turning it
    // again.
    phase_ += speed_ * seconds;
    if (speed_ > 0.f && phase_ >= 1.f) {
        phase_ = 1.f;
        speed_ = -speed_;
    } else if (speed_ < 0.f && phase_ <= 0.f) {
        phase_ = 0.f;
        speed_ = -speed_;
    }
    return phase_;
}

void LoadingScreen::placement(bool small, unsigned screenW, unsigned screenH, unsigned picW, unsigned picH,
                              int& x, int& y)
{
    if (small) {
        // 30 pixels from the right and bottom edges: a 200x50 picture on 1024x768 goes to (794,
        // 688).
        x = static_cast<int>(screenW) - 30 - static_cast<int>(picW);
        y = static_cast<int>(screenH) - 30 - static_cast<int>(picH);
    } else {
        // Centred across, at half the centred height: a 256x128 picture on 1024x768 goes to (384,
        // 160). The casts come before the subtraction so that a picture larger than the screen
        // gives a negative place instead of wrapping round.
        x = static_cast<int>(screenW / 2) - static_cast<int>(picW / 2);
        y = (static_cast<int>(screenH / 2) - static_cast<int>(picH / 2)) / 2;
    }
}

LoadingScreen::LoadingScreen(irr::video::IVideoDriver& driver, bool small, LoadingOverlay* overlay)
    : driver_(driver), last_(std::chrono::steady_clock::now())
{
    gl_ = glData(&driver_) != nullptr;
    if (!gl_) return;
    // Made before the picture is loaded, so the overlay is still drawn when the picture file is
    // missing.
    if (small && overlay) {
        overlay_ = overlay;
        canvas_ = std::make_unique<GlCanvas>(overlay->texturesForLoading());
    }
    irr::video::IImage* image =
        driver_.createImageFromFile(small ? "materials/loading-sm.png" : "materials/loading.png");
    if (!image) return;
    picW_ = image->getDimension().Width;
    picH_ = image->getDimension().Height;
    texW_ = nextPowerOfTwo(picW_);
    texH_ = nextPowerOfTwo(picH_);
    // Starts as transparent black, so whatever the picture does not cover to the right and below
    // stays invisible.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(texW_) * texH_ * 4, 0);
    for (unsigned y = 0; y < picH_; ++y)
        for (unsigned x = 0; x < picW_; ++x) {
            const irr::video::SColor c = image->getPixel(x, y);
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * texW_ + x) * 4];
            p[0] = static_cast<unsigned char>(c.getRed());
            p[1] = static_cast<unsigned char>(c.getGreen());
            p[2] = static_cast<unsigned char>(c.getBlue());
            p[3] = static_cast<unsigned char>(c.getAlpha());
        }
    image->drop();
    const irr::core::dimension2du screen = driver_.getScreenSize();
    placement(small, screen.Width, screen.Height, picW_, picH_, x_, y_);

    SavedGlState saved;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(texW_), static_cast<GLsizei>(texH_), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    texture_ = name;
}

LoadingScreen::~LoadingScreen()
{
    // This deletes the canvas's GL textures, so like the deletion below it needs the GL context
    // current.
    canvas_.reset();
    if (texture_) {
        GLuint name = texture_;
        glDeleteTextures(1, &name);
    }
}

void LoadingScreen::clear()
{
    if (!gl_) return;
    SavedGlState saved;
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void LoadingScreen::present()
{
    // Swaps the window's buffers directly, without going through the engine's driver.
    if (const irr::video::SExposedVideoData* data = glData(&driver_))
        swapWindowBuffers(data->OpenGLLinux.X11Display, data->OpenGLLinux.X11Window);
}

void LoadingScreen::draw(bool first)
{
    const auto now = std::chrono::steady_clock::now();
    const float seconds = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    if (first) clear();
    // The first pass counts no time, so the wait between construction and first draw does not move
    // the pulse.
    drawOverlay(first ? 0.f : seconds);
    drawPicture(pulse_.advance(first ? 0.f : seconds));
}

void LoadingScreen::drawStill()
{
    clear();
    drawOverlay(0.f);
    drawPicture(1.f);
    present();
    // After the swap the back buffer's contents are not defined; this makes them black.
    clear();
}

void LoadingScreen::drawOverlay(float seconds)
{
    if (!overlay_ || !canvas_) return;
    const irr::core::dimension2du screen = driver_.getScreenSize();
    SavedGlState saved;
    canvas_->begin(screen.Width, screen.Height);
    overlay_->drawUnderLoadingPicture(*canvas_, seconds);
}

void LoadingScreen::drawPicture(float alpha)
{
    if (!gl_ || !texture_) return;
    const irr::core::dimension2du screen = driver_.getScreenSize();
    SavedGlState saved;
    beginPixelDrawing(screen.Width, screen.Height);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_);
    const float a = alpha < 0.f ? 0.f : (alpha > 1.f ? 1.f : alpha);
    // Cut down to a whole step of 255: 0.5 gives 127.5, then 127, and so an alpha of about 0.498.
    glColor4f(1.f, 1.f, 1.f, static_cast<float>(static_cast<int>(a * 255.f)) / 255.f);
    // The picture fills only the top left part of its texture: 300 pixels in a 512 wide one end at
    // u = 0.586.
    const float u = static_cast<float>(picW_) / static_cast<float>(texW_);
    const float v = static_cast<float>(picH_) / static_cast<float>(texH_);
    const float x0 = static_cast<float>(x_), y0 = static_cast<float>(y_);
    const float x1 = x0 + static_cast<float>(picW_), y1 = y0 + static_cast<float>(picH_);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(x0, y0);
    glTexCoord2f(u, 0); glVertex2f(x1, y0);
    glTexCoord2f(u, v); glVertex2f(x1, y1);
    glTexCoord2f(0, v); glVertex2f(x0, y1);
    glEnd();
}

} // namespace kelvane
