/*
 * Shows a graphics record as controls and keeps the two in step while the user works. Each pick of
 * a quality or a detail reads the controls into the record, lets the record work out the
 * consequences, and shows the result. The frame-rate slider and the render scale stand outside
 * that cycle: the slider is read along with the details, while the scale goes straight into the
 * record.
 */
#include "configurator/CTabGraphics.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace kelvane {
namespace {
// Ids run on from the first, so an id minus the first is the setting's number: 1051 - 1049 = 2,
// Reflect Terrain. The buttons must keep this order.
constexpr int kFirstWater = 1049;   // Flat, Wavy, Reflect Terrain, Reflect All
constexpr int kFirstFoliage = 1053; // Flat Trees, 3D Trees, Trees and Grass
} // namespace

CTabGraphics::CTabGraphics(SettingsFile& cfg, QWidget* parent) : CTabPage(parent), cfg_(cfg)
{
    waterGroup_ = radioGroup();
    foliageGroup_ = radioGroup();

    label("qualityLabel", "Quality:", 7, 7, 26, 8);
    qualityList_ = dropDown("quality", 35, 5, 73);
    qualityList_->addItems({"Low", "Medium", "High", "Custom ..."});
    QLabel* fpsCaption = label("fpsLabel", "Max FPS:", 115, 7, 31, 8);
    fpsSlider_ = slider("fpsLimit", static_cast<int>(keys::fpsLimit.min), static_cast<int>(keys::fpsLimit.max), 10, 144,
                        4, 55, 19);
    startAfter(fpsSlider_, fpsCaption);
    fpsValue_ = label("fpsValue", "40 FPS", 200, 7, 23, 8);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(du().x(7), du().y(24), du().x(218), 2);
    // The caption sits on the line and hides the part of it behind the text.
    QLabel* advanced = label("advancedLabel", "Advanced", 12, 20, 33, 8);
    // A label paints no background of its own by default, so the line would run through the text.
    // The width is then cut to the text, so that no more of the line is covered than needed.
    advanced->setAutoFillBackground(true);
    advanced->setFixedWidth(advanced->sizeHint().width());
    advanced->raise();

    groupBox("Water:", 7, 31, 73, 58);
    radio(waterGroup_, kFirstWater + 0, "waterFlat", "Flat", 13, 42, 66, 10);
    radio(waterGroup_, kFirstWater + 1, "waterWavy", "Wavy", 13, 53, 66, 10);
    radio(waterGroup_, kFirstWater + 2, "waterReflectTerrain", "Reflect Terrain", 13, 64, 66, 10);
    radio(waterGroup_, kFirstWater + 3, "waterReflectAll", "Reflect All", 13, 75, 66, 10);

    groupBox("Foliage:", 86, 30, 77, 59);
    radio(foliageGroup_, kFirstFoliage + 0, "foliageFlat", "Flat Trees", 92, 42, 48, 10);
    radio(foliageGroup_, kFirstFoliage + 1, "foliageTrees", "3D Trees", 92, 53, 45, 10);
    radio(foliageGroup_, kFirstFoliage + 2, "foliageAll", "Trees and Grass", 92, 64, 68, 10);

    wakes_ = checkBox("wakes", "Boat Wakes", 171, 34, 55, 10);
    fsaa_ = checkBox("fsaa", "Anti-Aliasing", 171, 46, 55, 10);
    QLabel* scaleCaption = label("renderScaleLabel", "Render Scale:", 171, 62, 55, 8);
    renderScale_ = dropDown("renderScale", 171, 72, 50);
    // Entries are added in number order because the list's index is later passed to
    // renderScaleOfEntry as the entry number.
    for (int entry = 0; entry < kRenderScaleEntries; ++entry)
        renderScale_->addItem(QString::fromStdString(renderScaleLabel(entry)));
    renderScale_->setToolTip("The 3D picture's resolution; the bars stay sharp. Auto lowers it only while the "
                             "computer cannot keep up with the frame rate.");
    scaleCaption->setBuddy(renderScale_);

    connect(fpsSlider_, &QSlider::valueChanged, this,
            [this](int v) { fpsValue_->setText(QString::fromStdString(fpsLabel(v))); });
    // The controls are read first, so chooseQuality works on what is on the screen and a moved
    // frame-rate slider is not lost. The signals used here answer the user's clicks and picks, not
    // setChecked or setCurrentIndex, so showRecord does not set off these handlers again.
    connect(qualityList_, &QComboBox::activated, this, [this](int entry) {
        readPage();
        page_.chooseQuality(entry);
        showRecord();
    });
    auto detailClicked = [this] {
        readPage();
        page_.detailClicked();
        showRecord();
    };
    connect(waterGroup_, &QButtonGroup::idClicked, this, detailClicked);
    connect(foliageGroup_, &QButtonGroup::idClicked, this, detailClicked);
    connect(wakes_, &QCheckBox::clicked, this, detailClicked);
    connect(fsaa_, &QCheckBox::clicked, this, detailClicked);
    // Stored at once because readPage does not read this list. It bypasses detailClicked, so a new
    // scale leaves the quality choice as it is.
    connect(renderScale_, &QComboBox::activated, this,
            [this](int entry) { page_.renderScale = renderScaleOfEntry(entry); });

    // Comes last because loading touches the controls made above.
    LoadSettings();
}

void CTabGraphics::LoadSettings()
{
    page_.LoadSettings(cfg_);
    fpsSlider_->setValue(page_.fpsLimit);
    // The label takes the slider's value, not the record's, because the slider clamps to its
    // range. It is set here since valueChanged stays silent when the value does not change.
    fpsValue_->setText(QString::fromStdString(fpsLabel(fpsSlider_->value())));
    renderScale_->setCurrentIndex(renderScaleEntry(page_.renderScale));
    showRecord();
}

void CTabGraphics::WriteSettings(std::ostream& out)
{
    readPage();
    page_.WriteSettings(out);
}

void CTabGraphics::showRecord()
{
    const GraphicsQuality& q = page_.shown;
    // The quality serves directly as the list index, so its numbering must match the order Low,
    // Medium, High, Custom.
    qualityList_->setCurrentIndex(q.quality);
    // button() returns null for an id that is not in the group; the group then keeps its current
    // choice.
    if (QAbstractButton* b = waterGroup_->button(kFirstWater + q.water)) b->setChecked(true);
    if (QAbstractButton* b = foliageGroup_->button(kFirstFoliage + q.foliage)) b->setChecked(true);
    wakes_->setChecked(q.wakes);
    fsaa_->setChecked(q.fsaa);
}

// Copies the controls into the record, except for the render scale, which its own handler stores.
// Callers run this before the record is changed or written, or the user's latest clicks would be
// missing from it.
void CTabGraphics::readPage()
{
    GraphicsQuality& q = page_.shown;
    q.quality = qualityOfEntry(qualityList_->currentIndex());
    // Undoes the numbering used in showRecord: a checked id of 1050 becomes at(1).
    q.water = keys::water.at(waterGroup_->checkedId() - kFirstWater);
    q.foliage = keys::foliage.at(foliageGroup_->checkedId() - kFirstFoliage);
    q.wakes = wakes_->isChecked();
    q.fsaa = fsaa_->isChecked();
    page_.fpsLimit = fpsSlider_->value();
}

} // namespace kelvane
