#pragma once
// 2D drawing with raw GL in the main thread's context, for the loading
// screen: while the loader thread builds a course it alone uses the
// engine's driver, so the textures to draw are copied into GL textures of
// our own beforehand and drawn from there.

#include "game/engine/Canvas2D.h"

#include <GL/gl.h>

#include <map>
#include <vector>

namespace kelvane {

// Raw GL drawing must leave the engine's view of the GL state true.
class SavedGlState {
public:
    SavedGlState();
    ~SavedGlState();
    SavedGlState(const SavedGlState&) = delete;
    SavedGlState& operator=(const SavedGlState&) = delete;

private:
    GLint texture_ = 0;
};

// Pixel coordinates over the whole window (origin top left), textured
// drawing blended by alpha, nothing of the 3D state in the way.
void beginPixelDrawing(unsigned screenWidth, unsigned screenHeight);

class GlCanvas : public Canvas2D {
public:
    // Main thread, while it still owns the driver: copies each texture
    // (read through the engine) into a GL texture.
    explicit GlCanvas(const std::vector<irr::video::ITexture*>& textures);
    ~GlCanvas() override;
    GlCanvas(const GlCanvas&) = delete;
    GlCanvas& operator=(const GlCanvas&) = delete;

    // Pixel coordinates on a screen of this size for the draws that follow
    // (the caller keeps a SavedGlState around them).
    void begin(unsigned screenWidth, unsigned screenHeight);

    // Textures that were not copied draw nothing.
    void drawImage(irr::video::ITexture* texture, const irr::core::recti& source, const irr::core::position2di& at,
                   irr::video::SColor colour) override;
    void drawLine(const irr::core::position2di& from, const irr::core::position2di& to,
                  irr::video::SColor colour) override;

    std::size_t textureCount() const { return copies_.size(); }

private:
    struct Copy {
        GLuint name = 0;
        float width = 1.f, height = 1.f;  // the texture's original size, for the source rectangles
    };
    std::map<irr::video::ITexture*, Copy> copies_;
};

} // namespace kelvane
