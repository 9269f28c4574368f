/*
 * Draws a board's text through Irrlicht: one message over a black full screen, and short status
 * lines from the top left corner. A message is split into numbered lines by a helper that knows
 * nothing of drawing; each line is then placed by its number. The fonts are loaded by separate
 * calls, and text whose font is missing is skipped.
 */
#include "game/shell/MessageScreen.h"

#include "game/engine/FontFiles.h"

namespace kelvane {
namespace {

const irr::video::SColor kShadow(150, 0, 0, 0);
const irr::video::SColor kWhite(255, 255, 255, 255);

irr::core::stringw wide(const std::string& text)
{
    // Each byte becomes one wide character. Going through unsigned char keeps bytes above 127
    // positive: 0xE9 becomes 233.
    irr::core::stringw out;
    out.reserve(static_cast<irr::u32>(text.size()) + 1);
    for (unsigned char c : text) out.append(static_cast<wchar_t>(c));
    return out;
}

void drawShadowed(irr::gui::IGUIFont* font, const std::string& text, irr::core::recti box, bool centred)
{
    irr::core::stringw w = wide(text);
    // The shadow goes first, 2 pixels right and down, so the white text lies over it.
    irr::core::recti shadow = box;
    shadow += irr::core::vector2di(2, 2);
    font->draw(w, shadow, kShadow, centred, false);
    font->draw(w, box, kWhite, centred, false);
}

} // namespace

void MessageScreen::loadMessageFont()
{
    irr::gui::IGUIEnvironment* gui = device_ ? device_->getGUIEnvironment() : nullptr;
    if (!gui) return;
    fonts_.message = loadFont(device_, "trebuchet24.xml");
    if (!fonts_.message) fonts_.message = gui->getBuiltInFont();
}

bool MessageScreen::loadStatusFont()
{
    fonts_.status = loadFont(device_, "trebuchet16.xml");
    return fonts_.status != nullptr;
}

int messageLineTop(int height, int line)
{
    return static_cast<int>(static_cast<float>(height) * 0.15f + static_cast<float>(line) * 60.f);
}

void forEachMessageLine(const std::string& message, void (*draw)(const MessageLine&, void*), void* context)
{
    int line = 0;
    std::size_t pos = 0;
    while (pos <= message.size()) {
        std::size_t brk = message.find_first_of("\r\n", pos);
        if (brk == std::string::npos) {
            if (pos < message.size()) draw({message.substr(pos), line}, context);
            break;
        }
        if (brk > pos) draw({message.substr(pos, brk - pos), line}, context);
        ++line;
        pos = brk + 1;
    }
}

bool MessageScreen::drawMessageScreen()
{
    if (!board_.hasMessage()) return false;
    irr::video::IVideoDriver* driver = device_ ? device_->getVideoDriver() : nullptr;
    // Without a driver nothing is drawn, but the answer stays true because there is a message.
    if (!driver) return true;
    const irr::core::dimension2du size = driver->getScreenSize();
    driver->draw2DRectangle(irr::video::SColor(255, 0, 0, 0),
                            irr::core::recti(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height)));
    // The callback is a plain function pointer, so the lambda captures nothing and gets the screen
    // through the context pointer.
    forEachMessageLine(
        board_.currentMessage(),
        [](const MessageLine& l, void* screen) {
            static_cast<const MessageScreen*>(screen)->drawMessageLine(l.text, l.line);
        },
        this);
    return true;
}

void MessageScreen::drawMessageLine(const std::string& text, int line) const
{
    irr::video::IVideoDriver* driver = device_ ? device_->getVideoDriver() : nullptr;
    irr::gui::IGUIFont* font = fonts_.message;
    if (!driver || !font) return;
    const irr::core::dimension2du size = driver->getScreenSize();
    const int y = messageLineTop(static_cast<int>(size.Height), line);
    drawShadowed(font, text, irr::core::recti(0, y, static_cast<irr::s32>(size.Width), y), true);
}

void MessageScreen::drawStatusLines() const
{
    irr::gui::IGUIFont* font = fonts_.status;
    if (font) {
        int i = 0;
        for (const std::string& text : board_.statusLines()) {
            const int y = 5 + 25 * i++;
            drawShadowed(font, text, irr::core::recti(5, y, 5, y), false);
        }
    }
    // Cleared even without a font, so undrawn lines do not pile up on the board.
    board_.clearStatusLines();
}

} // namespace kelvane
