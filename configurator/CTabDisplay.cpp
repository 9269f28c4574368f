/*
 * Moves the display choices between a DisplayPage record and the controls that show them. Two
 * small tables pair button ids with choices and serve both directions, check for showing and
 * checked for reading. Loading fills the record and then the controls; writing first copies the
 * controls back into the record, since clicks do not update it.
 */
#include "configurator/CTabDisplay.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>

#include <cstddef>
#include <optional>

namespace kelvane {
namespace {
// These are button ids. They must differ within a group and must not be -1, which checkedId()
// returns when nothing is checked.
enum Id { kWindowed = 1005, kFullPrimary = 1006, kFullSecondary = 1007, kOpenGL = 1001, kD3D8 = 1002, kD3D9 = 1003 };

// One row of a table that ties a button to its choice. A new choice needs a row as well as a radio
// button with the same id.
template <typename Choice>
struct Button {
    int id;
    Choice choice;
};
constexpr Button<Renderer> kRendererButtons[] = {
    {kOpenGL, Renderer::OpenGL}, {kD3D8, Renderer::Direct3D8}, {kD3D9, Renderer::Direct3D9}};
constexpr Button<DisplayMode> kModeButtons[] = {
    {kWindowed, DisplayMode::Windowed}, {kFullPrimary, DisplayMode::FullPrimary},
    {kFullSecondary, DisplayMode::FullSecondary}};

// Checks the button of `choice`, if it has one.
template <typename Choice, std::size_t N>
void check(QButtonGroup* group, const Button<Choice> (&buttons)[N], const std::optional<Choice>& choice)
{
    // An empty choice equals no row, so the group then keeps whatever was checked before.
    for (const Button<Choice>& b : buttons)
        if (choice == b.choice) group->button(b.id)->setChecked(true);
}

// The choice of the checked button; empty when none is checked.
template <typename Choice, std::size_t N>
std::optional<Choice> checked(const QButtonGroup* group, const Button<Choice> (&buttons)[N])
{
    for (const Button<Choice>& b : buttons)
        if (group->checkedId() == b.id) return b.choice;
    return std::nullopt;
}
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

    // Comes last because showing the page needs both groups, their buttons and the size list.
    LoadSettings();
}

void CTabDisplay::LoadSettings()
{
    // An empty screenSize_ may not be called, so a default PixelSize stands in for it.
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
    check(rendererGroup_, kRendererButtons, page_.renderer);
    check(modeGroup_, kModeButtons, page_.mode);
    // Without the clear, a second load would append the sizes to the old ones.
    sizeList_->clear();
    for (const std::string& s : page_.sizes) sizeList_->addItem(QString::fromStdString(s));
    // This does not emit activated, which answers only the user's pick, so showing a stored size
    // does not switch the mode to Windowed.
    sizeList_->setCurrentIndex(page_.selectedSize);
}

void CTabDisplay::readPage()
{
    page_.renderer = checked(rendererGroup_, kRendererButtons);
    page_.mode = checked(modeGroup_, kModeButtons);
    // The index is -1 when no size is selected.
    page_.selectedSize = sizeList_->currentIndex();
}

} // namespace kelvane
