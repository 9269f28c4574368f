/*
 * Lays out the game options and passes them between the controls and an OptionsPage record.
 * Loading fills the record from the settings and then sets the controls; writing gathers the
 * controls into the record just before it is written. In between, signals only keep the lap time
 * label and the enabled state of the session record's controls up to date.
 */
#include "configurator/CTabOptions.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>

#include "settings/SettingsKeys.h"

namespace kelvane {

CTabOptions::CTabOptions(SettingsFile& cfg, QWidget* parent) : CTabPage(parent), cfg_(cfg)
{
    QLabel* lapCaption = label("lapLabel", "Lap Time:", 7, 7, 32, 8);
    lapSlider_ = slider("lapTime", static_cast<int>(keys::roundDuration.min), static_cast<int>(keys::roundDuration.max),
                        60, 37, 5, 154, 18);
    startAfter(lapSlider_, lapCaption);
    lapValue_ = label("lapValue", "120 secs.", 192, 7, 34, 8);
    sound_ = checkBox("sound", "Enable Sound", 7, 27, 59, 10);
    records_ = checkBox("records", "Keep a Session Record", 7, 45, 100, 10);
    recordsValues_ = checkBox("recordsValues", "Record Every Frame's Values", 17, 59, 110, 10);
    QLabel* dirCaption = label("recordsDirLabel", "Records Folder:", 17, 75, 56, 8);
    recordsDir_ = editBox("recordsDir", 75, 73, 155, 12);
    startAfter(recordsDir_, dirCaption);
    recordsDir_->setPlaceholderText("records beside the game");
    // Switching the record off only disables the two controls; their tick and text stay, and come
    // back into use when it is switched on again.
    connect(records_, &QCheckBox::toggled, this, [this](bool on) {
        recordsValues_->setEnabled(on);
        recordsDir_->setEnabled(on);
    });
    // Beside the sound switch: the rows below are the session record's.
    QLabel* portCaption = label("operatorPortLabel", "Operator Page Port (0: off):", 84, 28, 108, 8);
    operatorPort_ = editBox("operatorPort", 196, 26, 29, 13);
    operatorPort_->setMaxLength(OptionsPage::kPortBoxLength);
    // The pattern accepts digits and also an empty box. The validator has the edit box as its
    // parent, which deletes it.
    operatorPort_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), operatorPort_));
    operatorPort_->setToolTip("The therapist's browser shows the game's state at http://127.0.0.1:<port>/ "
                              "on this computer. 0 is off.");
    startAfter(operatorPort_, portCaption);

    connect(lapSlider_, &QSlider::valueChanged, this,
            [this](int v) { lapValue_->setText(QString::fromStdString(secondsLabel(v))); });

    LoadSettings();
}

void CTabOptions::LoadSettings()
{
    page_.LoadSettings(cfg_);
    lapSlider_->setValue(page_.roundDuration);
    // The slider clamps the value to its range, so the label is made from what the slider holds.
    // An unchanged value sends no signal, hence the direct call.
    lapValue_->setText(QString::fromStdString(secondsLabel(lapSlider_->value())));
    sound_->setChecked(page_.sound);
    records_->setChecked(page_.records);
    recordsValues_->setChecked(page_.recordsValues);
    // Set directly because toggled fires only on a change: if the box is unchecked and the stored
    // value is also off, no signal comes and both controls would stay enabled.
    recordsValues_->setEnabled(page_.records);
    recordsDir_->setText(QString::fromStdString(page_.recordsDir));
    recordsDir_->setEnabled(page_.records);
    operatorPort_->setText(QString::fromStdString(page_.operatorPort));
}

void CTabOptions::WriteSettings(std::ostream& out)
{
    // The record keeps its loaded values until here, as no handler writes to it. Disabled controls
    // are read as well, so the folder's text reaches the record even while recording is off.
    page_.roundDuration = lapSlider_->value();
    page_.sound = sound_->isChecked();
    page_.records = records_->isChecked();
    page_.recordsValues = recordsValues_->isChecked();
    // toStdString gives UTF-8, which is what fromStdString expects when the folder is shown again.
    page_.recordsDir = recordsDir_->text().toStdString();
    page_.operatorPort = operatorPort_->text().toStdString();
    page_.WriteSettings(out);
}

} // namespace kelvane
