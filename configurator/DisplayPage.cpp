#include "configurator/DisplayPage.h"

#include <ostream>

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace kelvane {
namespace {

struct WindowSize {
    int width;
    int height;
};
constexpr WindowSize kWindowSizes[] = {{1600, 1200}, {1280, 1024}, {1024, 768}, {800, 600}, {640, 480}};

template <typename T>
std::string sizeText(T w, T h) { return std::to_string(w) + " x " + std::to_string(h); }

} // namespace

std::vector<std::string> DisplayPage::windowSizesFor(ScreenSize screen)
{
    std::vector<std::string> list;
    for (const WindowSize& s : kWindowSizes)
        if (screen.width > s.width && screen.height > s.height) list.push_back(sizeText(s.width, s.height));
    return list;
}

void DisplayPage::LoadSettings(const SettingsFile& cfg, ScreenSize screen)
{
    const std::string r = cfg.getString(keys::renderSystem.name, "direct3d9");
    renderer = r == "opengl" ? Renderer::OpenGL : r == "direct3d9" ? Renderer::Direct3D9 : Renderer::Direct3D8;

    // The configurator offers no "full-coords": that one only comes from the host.
    const std::string d = cfg.getString(keys::display.name, "windowed");
    mode = d == "full-primary" ? DisplayMode::FullPrimary
         : d == "full-secondary" ? DisplayMode::FullSecondary
                                 : DisplayMode::Windowed;

    sizes = windowSizesFor(screen);
    const std::string stored = sizeText(cfg.getUnsigned(keys::windowWidth.name, 800),
                                        cfg.getUnsigned(keys::windowHeight.name, 600));
    selectedSize = sizes.empty() ? -1 : 0;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] == stored) selectedSize = static_cast<int>(i);
}

void DisplayPage::WriteSettings(std::ostream& out) const
{
    switch (renderer) {
    case Renderer::Direct3D8: out << "render_system = direct3d8\n"; break;
    case Renderer::Direct3D9: out << "render_system = direct3d9\n"; break;
    case Renderer::OpenGL: out << "render_system = opengl\n"; break;
    case Renderer::None: break;
    }

    out << "display = "
        << (mode == DisplayMode::FullPrimary ? "full-primary" : mode == DisplayMode::FullSecondary ? "full-secondary" : "windowed")
        << "\n";

    std::string text;
    if (!sizes.empty()) text = sizes[selectedSize >= 0 && selectedSize < static_cast<int>(sizes.size()) ? selectedSize : 0];
    const std::size_t sep = text.find(" x ");
    if (text.size() > 3 && sep != std::string::npos && sep > 0) {
        out << "window_width = " << text.substr(0, sep) << "\n";
        out << "window_height = " << text.substr(sep + 3) << "\n";
    } else {
        out << "window_width = 800\n"
            << "window_height = 600\n";
    }
}

} // namespace kelvane
