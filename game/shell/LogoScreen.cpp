/*
 * Draws a black screen with the logo on it, through the engine's own 2D calls. The constructor
 * loads the texture and works out its place once, from the screen size at that time; draw uses
 * that place each time, or writes a line of text when the logo did not load.
 */
#include "game/shell/LogoScreen.h"

#include "game/shell/MessageScreen.h"

namespace kelvane {

LogoScreen::LogoScreen(irr::video::IVideoDriver* driver, const MessageScreen& messages)
    : driver_(driver), messages_(messages)
{
    logo_ = createPaddedTexture(driver, "materials/logo.png", "kelvane_logo");
    if (!logo_.texture) return;
    const irr::core::dimension2du screen = driver->getScreenSize();
    const int x = static_cast<int>(screen.Width / 2) - static_cast<int>(logo_.pictureSize.Width / 2);
    const int y = static_cast<int>(screen.Height / 2) - static_cast<int>(logo_.pictureSize.Height / 2);
    // Half the centred height: a 128 high logo on a 768 high screen is centred at 320 and goes to
    // 160.
    position_ = irr::core::position2di(x, y / 2);
}

LogoScreen::~LogoScreen()
{
    if (logo_.texture && driver_) driver_->removeTexture(logo_.texture);
}

void LogoScreen::draw()
{
    irr::video::IVideoDriver* driver = driver_;
    if (!driver) return;
    const irr::core::dimension2du screen = driver->getScreenSize();
    driver->draw2DRectangle(irr::video::SColor(255, 0, 0, 0),
                            irr::core::recti(0, 0, static_cast<irr::s32>(screen.Width), static_cast<irr::s32>(screen.Height)));
    if (!logo_.texture) {
        messages_.drawMessageLine("Kelvane", 1);
        return;
    }
    // The whole texture is drawn, though the place came from the picture's size; the last argument
    // blends by the texture's alpha.
    const irr::core::dimension2du size = logo_.texture->getOriginalSize();
    driver->draw2DImage(logo_.texture, position_,
                        irr::core::recti(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height)),
                        nullptr, irr::video::SColor(255, 255, 255, 255), true);
}

} // namespace kelvane
