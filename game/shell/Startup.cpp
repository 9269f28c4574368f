#include "game/shell/Startup.h"

#include "game/shell/DeviceChoice.h"
#include "game/engine/EngineContext.h"
#include "game/shell/EventHandler.h"
#include "game/shell/FatalError.h"
#include "game/shell/Game.h"
#include "game/shell/HostLink.h"
#include "game/core/Log.h"
#include "game/shell/ProgramDir.h"
#include "game/shell/SettingsReader.h"
#include "game/core/Messages.h"
#include "game/core/Round.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "platform/GameWindow.h"
#include "platform/ScreenSize.h"
#include "platform/WindowIcon.h"
#include "platform/XErrorTrap.h"
#include "platform/QuitSignals.h"

#include <SDL.h>
#include <csignal>
#include <cstring>
#include <irrlicht.h>

#include <memory>
#include <string>

namespace kelvane {
namespace {

constexpr int kFsaaSamples = 4;

// Returns null when the engine cannot make the device, which lets runGame try another driver.
irr::IrrlichtDevice* createRealDevice(irr::video::E_DRIVER_TYPE driver, const irr::core::dimension2du& size,
                                      bool fsaa, EventHandler& events, const GameWindow* window)
{
    irr::SIrrlichtCreationParameters p;
    p.DriverType = driver;
    p.WindowSize = size;
    p.Bits = 24;
    p.Fullscreen = false;
    p.AntiAlias = fsaa ? kFsaaSamples : 0;
    p.EventReceiver = &events;
    // With no window the id stays unset, and the engine opens one of its own.
    if (window) p.WindowId = reinterpret_cast<void*>(window->id());
    return irr::createDeviceEx(p);
}

// The device, with the X errors of its making caught: a GL context that the
// server refuses would otherwise end the process in Xlib. `refusal` says the
// first such error.
irr::IrrlichtDevice* createTrappedDevice(irr::video::E_DRIVER_TYPE driver, const irr::core::dimension2du& size,
                                         bool fsaa, EventHandler& events, const GameWindow* window,
                                         std::string& refusal)
{
    XErrorTrap trap;
    irr::IrrlichtDevice* device = createRealDevice(driver, size, fsaa, events, window);
    if (device) XErrorTrap::sync(device->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Display);
    refusal = trap.firstError();
    if (device && trap.caught()) logPrint("X error while making the 3D device: %s.\n", refusal.c_str());
    return device;
}

std::string noDeviceMessage(irr::video::E_DRIVER_TYPE driver, const std::string& refusal)
{
    // The message box breaks lines only where the text does.
    std::string text = "Could not create 3D window.";
    if (driver == irr::video::EDT_OPENGL)
        text += "\n\nOpenGL cannot start on this display" + (refusal.empty() ? "." : ":\n" + refusal + ".") +
                "\n\nThe renderer \"Automatic\" or \"Software\"\nin the Configurator's Display tab draws without it.";
    return text;
}

// The placed window, made before the device with the visual `driver` draws
// with; nullptr (the engine then makes its own window) when there is no X
// display to make it on.
std::unique_ptr<GameWindow> createGameWindow(const SettingsFile& cfg, const irr::core::dimension2du& size, bool fsaa,
                                             irr::video::E_DRIVER_TYPE driver)
{
    std::unique_ptr<GameWindow> window = GameWindow::connect();
    if (!window) return nullptr;
    const WindowPlacement placement = placeWindow(keys::display.choice(cfg),
                                                  keys::displaySize.read(cfg), window->monitors(), size.Width,
                                                  size.Height);
    if (!window->create(placement, driver == irr::video::EDT_OPENGL, fsaa ? kFsaaSamples : 0)) return nullptr;
    const ScreenRect& r = placement.rect;
    logPrint("Display: %s window %dx%d at (%d, %d).\n", placement.captioned ? "captioned" : "borderless", r.width,
             r.height, r.left, r.top);
    return window;
}

// The engine's X connection, on which it reads its input; only the OpenGL
// driver tells it (nullptr otherwise).
void* engineDisplay(irr::video::IVideoDriver* driver)
{
    const irr::video::SExposedVideoData& data = driver->getExposedVideoData();
    return data.OpenGLLinux.X11Display;
}

// The engine has no window icon of its own on X11.
void setIconFromPicture(GameWindow& window, irr::video::IVideoDriver* driver, const char* picture)
{
    irr::video::IImage* image = driver->createImageFromFile(picture);
    if (!image) return;
    const irr::core::dimension2du size = image->getDimension();
    std::vector<std::uint32_t> argb;
    argb.reserve(static_cast<std::size_t>(size.Width) * size.Height);
    for (irr::u32 y = 0; y < size.Height; ++y)
        for (irr::u32 x = 0; x < size.Width; ++x) argb.push_back(image->getPixel(x, y).color);
    image->drop();
    window.setIcon(argb, size.Width, size.Height);
}

} // namespace

int runGame(int argc, char** argv, const HostLinkFactory& makeHostLink)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The run's quit flag: set by Escape, the signals and the host's quit;
    // read by the frame loop and the course loader. The signal handlers keep
    // it to the end of the process.
    static std::atomic<bool> quit{false};
    installQuitSignals(quit);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours stay in place
    const SettingsPlace place = changeToProgramDirectory();
    RoundCommandQueue commands;
    MessageBoard messages;
    EventHandler events(quit, commands);

    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(640, 480), 24,
                                                    false, false, false, &events);
    if (!device) fatalError("Could not create device.");
    // The device of the moment: the null one for the settings and the
    // window, then the real one for the game.
    EngineContext engine(device);
    // The run's settings, read once here and handed to whoever reads them;
    // the host's launch words change them in memory only.
    const SettingsFile::Reader readSettings = placeReader(engineSettingsReader(engine), place);
    SettingsFile cfg(keys::kGameCfg, readSettings);

    std::unique_ptr<HostLink> link = makeHostLink ? makeHostLink(args, cfg, messages) : nullptr;

    const Renderer renderer = keys::renderSystem.choice(cfg);
    const bool fsaa = keys::fsaa.read(cfg);
    auto screen = std::make_unique<ScreenSize>();
    const irr::core::dimension2du size = windowSize(cfg, {screen->width, screen->height});
    const DriverChoice choice = chooseDriver(renderer);
    std::unique_ptr<GameWindow> window = createGameWindow(cfg, size, fsaa, choice.first);
    engine.set(nullptr);
    device->drop();

    std::string refusal;
    device = createTrappedDevice(choice.first, size, fsaa, events, window.get(), refusal);
    if (!device && choice.retryOnSoftware) {
        logPrint("OpenGL could not start%s%s%s; using the software renderer.\n", refusal.empty() ? "" : " (",
                 refusal.c_str(), refusal.empty() ? "" : ")");
        // The software renderer's images want the screen's own visual.
        window.reset();
        window = createGameWindow(cfg, size, fsaa, kSoftwareDriver);
        device = createTrappedDevice(kSoftwareDriver, size, fsaa, events, window.get(), refusal);
    }
    if (!device) fatalError(noDeviceMessage(choice.first, refusal));
    screen.reset();
    engine.set(device);
    if (window) window->adopt(engineDisplay(engine.driver()));
    if (!window) logPrint("Display: the engine's own %ux%u window.\n", size.Width, size.Height);

    {
        // The game, and the loader's GL context with it, ends before the device.
        Game game({engine, quit, commands, messages, cfg, readSettings, link.get(), window.get(), &events});
        game.courses().createLoaderContext();
        device->setWindowCaption(L"Kelvane");
        if (window) setIconFromPicture(*window, engine.driver(), "boat.png");
        logPrint("argc = %d\n", static_cast<int>(args.size()));
        for (std::size_t i = 0; i < args.size(); ++i)
            logPrint("argv[%d] = %s\n", static_cast<int>(i), args[i].c_str());

        events.setHostLink(link.get());
        events.setBusy([&game] { return game.courses().isLoading(); });
        game.initialise();
        game.run();
        if (const int sig = quitSignal()) logPrint("Quit on signal %d (%s).\n", sig, strsignal(sig));
        events.setHostLink(nullptr);
        events.setBusy(nullptr);
        link.reset();
    }
    engine.set(nullptr);
    device->drop();
    return 0;
}

} // namespace kelvane
