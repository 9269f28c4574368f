#include "game/shell/MessageScreen.h"

#include "game/engine/EngineContext.h"
#include "game/engine/FontFiles.h"
#include "game/core/Messages.h"

namespace kelvane {
namespace {

const irr::video::SColor kShadow(150, 0, 0, 0);
const irr::video::SColor kWhite(255, 255, 255, 255);

irr::gui::IGUIEnvironment* gui()
{
    return engine().device() ? engine().device()->getGUIEnvironment() : nullptr;
}

irr::core::stringw wide(const std::string& text)
{
    irr::core::stringw out;
    out.reserve(static_cast<irr::u32>(text.size()) + 1);
    for (unsigned char c : text) out.append(static_cast<wchar_t>(c));
    return out;
}

void drawShadowed(irr::gui::IGUIFont* font, const std::string& text, irr::core::recti box, bool centred)
{
    irr::core::stringw w = wide(text);
    irr::core::recti shadow = box;
    shadow += irr::core::vector2di(2, 2);
    font->draw(w, shadow, kShadow, centred, false);
    font->draw(w, box, kWhite, centred, false);
}

} // namespace

GameFonts& gameFonts()
{
    static GameFonts fonts;
    return fonts;
}

void loadMessageFont()
{
    if (!gui()) return;
    gameFonts().message = loadFont(engine().device(), "trebuchet24.xml");
    if (!gameFonts().message) gameFonts().message = gui()->getBuiltInFont();
}

bool loadStatusFont()
{
    gameFonts().status = loadFont(engine().device(), "trebuchet16.xml");
    return gameFonts().status != nullptr;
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

bool drawMessageScreen()
{
    if (!hasMessage()) return false;
    irr::video::IVideoDriver* driver = engine().driver();
    if (!driver) return true;
    const irr::core::dimension2du size = driver->getScreenSize();
    driver->draw2DRectangle(irr::video::SColor(255, 0, 0, 0),
                            irr::core::recti(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height)));
    forEachMessageLine(currentMessage(), [](const MessageLine& l, void*) { drawMessageLine(l.text, l.line); }, nullptr);
    return true;
}

void drawMessageLine(const std::string& text, int line)
{
    irr::video::IVideoDriver* driver = engine().driver();
    irr::gui::IGUIFont* font = gameFonts().message;
    if (!driver || !font) return;
    const irr::core::dimension2du size = driver->getScreenSize();
    const int y = messageLineTop(static_cast<int>(size.Height), line);
    drawShadowed(font, text, irr::core::recti(0, y, static_cast<irr::s32>(size.Width), y), true);
}

void drawStatusLines()
{
    irr::gui::IGUIFont* font = gameFonts().status;
    if (font) {
        int i = 0;
        for (const std::string& text : statusLines()) {
            const int y = 5 + 25 * i++;
            drawShadowed(font, text, irr::core::recti(5, y, 5, y), false);
        }
    }
    clearStatusLines();
}

} // namespace kelvane
