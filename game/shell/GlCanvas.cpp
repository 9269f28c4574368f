/*
 * Draws images and lines with plain GL calls, from private copies of the engine's textures. The
 * constructor reads each texture through the engine and uploads it under a GL name of its own;
 * after that the engine's texture pointer serves only as a key into the copies. Drawing needs the
 * pixel projection that beginPixelDrawing sets, and since that overwrites matrices and switches,
 * the caller holds a SavedGlState around the begin and the draws.
 */
#include "game/shell/GlCanvas.h"

#include <vector>

namespace kelvane {

using namespace irr;

SavedGlState::SavedGlState()
{
    // Pushed before the loop changes the matrix mode, so that the final pop gives back the
    // engine's mode too. The attribute stack does not hold the matrices themselves, hence a push
    // on each of the three matrix stacks.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
        glMatrixMode(mode);
        glPushMatrix();
    }
}

SavedGlState::~SavedGlState()
{
    for (GLenum mode : {GL_TEXTURE, GL_MODELVIEW, GL_PROJECTION}) {
        glMatrixMode(mode);
        glPopMatrix();
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    glPopAttrib();
}

namespace {

// RGBA bytes of an ARGB texture, or nothing for another format.
bool readArgb(video::ITexture* texture, std::vector<unsigned char>& rgba)
{
    // The loop below reads each pixel as one 32-bit word, which fits only this format.
    if (texture->getColorFormat() != video::ECF_A8R8G8B8) return false;
    const core::dimension2du size = texture->getSize();
    const auto* pixels = static_cast<const unsigned char*>(texture->lock(video::ETLM_READ_ONLY));
    if (!pixels) return false;
    rgba.assign(static_cast<std::size_t>(size.Width) * size.Height * 4, 0);
    for (u32 y = 0; y < size.Height; ++y) {
        // Rows are a pitch apart in bytes, which can be more than four times the width, while the
        // output is packed tight: with a width of 4, pixel (1, 2) lands at byte (2 * 4 + 1) * 4 =
        // 36.
        const auto* row = reinterpret_cast<const u32*>(pixels + static_cast<std::size_t>(y) * texture->getPitch());
        for (u32 x = 0; x < size.Width; ++x) {
            const video::SColor c(row[x]);
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * size.Width + x) * 4];
            p[0] = static_cast<unsigned char>(c.getRed());
            p[1] = static_cast<unsigned char>(c.getGreen());
            p[2] = static_cast<unsigned char>(c.getBlue());
            p[3] = static_cast<unsigned char>(c.getAlpha());
        }
    }
    texture->unlock();
    return true;
}

void setColour(video::SColor c)
{
    glColor4ub(static_cast<GLubyte>(c.getRed()), static_cast<GLubyte>(c.getGreen()),
               static_cast<GLubyte>(c.getBlue()), static_cast<GLubyte>(c.getAlpha()));
}

} // namespace

GlCanvas::GlCanvas(const std::vector<video::ITexture*>& textures)
{
    SavedGlState saved;
    std::vector<unsigned char> rgba;
    for (video::ITexture* t : textures) {
        // Null, repeated and unreadable textures are skipped; a second copy would leave the first
        // one's GL name without an owner.
        if (!t || copies_.count(t) || !readArgb(t, rgba)) continue;
        Copy copy;
        copy.width = static_cast<float>(t->getOriginalSize().Width);
        copy.height = static_cast<float>(t->getOriginalSize().Height);
        glGenTextures(1, &copy.name);
        glBindTexture(GL_TEXTURE_2D, copy.name);
        // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so the
        // filter must be set for the texture to be usable.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(t->getSize().Width),
                     static_cast<GLsizei>(t->getSize().Height), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        copies_[t] = copy;
    }
}

GlCanvas::~GlCanvas()
{
    for (auto& [texture, copy] : copies_) glDeleteTextures(1, &copy.name);
}

void GlCanvas::begin(unsigned w, unsigned h) { beginPixelDrawing(w, h); }

void beginPixelDrawing(unsigned w, unsigned h)
{
    glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is h and top is 0, so y grows downwards as in the engine's 2D drawing.
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void GlCanvas::drawImage(video::ITexture* texture, const core::recti& source, const core::position2di& at,
                         video::SColor colour)
{
    const auto it = copies_.find(texture);
    if (it == copies_.end()) return;
    const Copy& copy = it->second;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, copy.name);
    setColour(colour);
    // Source rectangles count in original pixels, so dividing by the original size holds even if
    // the stored texture was scaled: 50 of 100 pixels is 0.5 at any stored width.
    const float u0 = source.UpperLeftCorner.X / copy.width, v0 = source.UpperLeftCorner.Y / copy.height;
    const float u1 = source.LowerRightCorner.X / copy.width, v1 = source.LowerRightCorner.Y / copy.height;
    const float x0 = static_cast<float>(at.X), y0 = static_cast<float>(at.Y);
    const float x1 = x0 + static_cast<float>(source.getWidth()), y1 = y0 + static_cast<float>(source.getHeight());
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v0); glVertex2f(x0, y0);
    glTexCoord2f(u1, v0); glVertex2f(x1, y0);
    glTexCoord2f(u1, v1); glVertex2f(x1, y1);
    glTexCoord2f(u0, v1); glVertex2f(x0, y1);
    glEnd();
}

void GlCanvas::drawLine(const core::position2di& from, const core::position2di& to, video::SColor colour)
{
    // An earlier drawImage leaves texturing on, which would tint the line with a texel.
    glDisable(GL_TEXTURE_2D);
    setColour(colour);
    glBegin(GL_LINES);
    // Half a pixel moves the ends from pixel corners to pixel centres.
    glVertex2f(static_cast<float>(from.X) + 0.5f, static_cast<float>(from.Y) + 0.5f);
    glVertex2f(static_cast<float>(to.X) + 0.5f, static_cast<float>(to.Y) + 0.5f);
    glEnd();
}

} // namespace kelvane
