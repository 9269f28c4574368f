#include "configurator/CTabDisplay.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>

namespace kelvane {
namespace {
enum Id { kWindowed = 1005, kFullPrimary = 1006, kFullSecondary = 1007, kOpenGL = 1001, kD3D8 = 1002, kD3D9 = 1003 };
}

CTabDisplay::CTabDisplay(SettingsFile& cfg, std::function<PixelSize()> screenSize, QWidget* parent)
    : CTabPage(parent), cfg_(cfg), screenSize_(std::move(screenSize))
{
    modeGroup_ = radioGroup();
    rendererGroup_ = radioGroup();

    groupBox("Display Mode", 6, 3, 140, 64);
    radio(modeGroup_, kWindowed, "windowed", "Windowed", 14, 17, 48, 10);
    sizeList_ = dropDown("windowSizes", 68, 15, 69);
    radio(modeGroup_, kFullPrimary, "fullPrimary", "Full Screen Primary Monitor", 14, 34, 103, 10);
    radio(modeGroup_, kFullSecondary, "fullSecondary", "Full Screen Secondary Monitor", 14, 51, 116, 10);

    // There is no Direct3D here: the file's direct3d8 selects the software
    // renderer and direct3d9 OpenGL with a retry in software, and the
    // captions say so.
    groupBox("Renderer", 153, 3, 73, 64);
    radio(rendererGroup_, kOpenGL, "openGL", "OpenGL", 161, 17, 41, 10);
    radio(rendererGroup_, kD3D8, "direct3D8", "Software", 161, 34, 49, 10);
    radio(rendererGroup_, kD3D9, "direct3D9", "Automatic", 161, 51, 49, 10);
    label("rendererNote", "Automatic: OpenGL, or the software renderer where OpenGL fails.", 6, 73, 220, 8);

    // Picking a size means the user wants a window of that size.
    connect(sizeList_, &QComboBox::activated, this, [this] { modeGroup_->button(kWindowed)->setChecked(true); });

    LoadSettings();
}

void CTabDisplay::LoadSettings()
{
    page_.LoadSettings(cfg_, screenSize_ ? screenSize_() : PixelSize{});
    showPage();
}

void CTabDisplay::WriteSettings(std::ostream& out)
{
    readPage();
    page_.WriteSettings(out);
}

void CTabDisplay::showPage()
{
    switch (page_.renderer) {
    case Renderer::OpenGL: rendererGroup_->button(kOpenGL)->setChecked(true); break;
    case Renderer::Direct3D8: rendererGroup_->button(kD3D8)->setChecked(true); break;
    case Renderer::Direct3D9: rendererGroup_->button(kD3D9)->setChecked(true); break;
    case Renderer::None: break;
    }
    switch (page_.mode) {
    case DisplayMode::Windowed: modeGroup_->button(kWindowed)->setChecked(true); break;
    case DisplayMode::FullPrimary: modeGroup_->button(kFullPrimary)->setChecked(true); break;
    case DisplayMode::FullSecondary: modeGroup_->button(kFullSecondary)->setChecked(true); break;
    case DisplayMode::None: break;
    }
    sizeList_->clear();
    for (const std::string& s : page_.sizes) sizeList_->addItem(QString::fromStdString(s));
    sizeList_->setCurrentIndex(page_.selectedSize);
}

void CTabDisplay::readPage()
{
    switch (rendererGroup_->checkedId()) {
    case kOpenGL: page_.renderer = Renderer::OpenGL; break;
    case kD3D8: page_.renderer = Renderer::Direct3D8; break;
    case kD3D9: page_.renderer = Renderer::Direct3D9; break;
    default: page_.renderer = Renderer::None; break;
    }
    switch (modeGroup_->checkedId()) {
    case kFullPrimary: page_.mode = DisplayMode::FullPrimary; break;
    case kFullSecondary: page_.mode = DisplayMode::FullSecondary; break;
    case kWindowed: page_.mode = DisplayMode::Windowed; break;
    default: page_.mode = DisplayMode::None; break;
    }
    page_.selectedSize = sizeList_->currentIndex();
}

} // namespace kelvane
