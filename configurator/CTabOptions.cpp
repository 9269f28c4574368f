/*
 * Ties a time slider with its caption and a sound check box to an OptionsPage record. Loading goes
 * from cfg_ through the record to the widgets; the user's changes then stay in the widgets until
 * WriteSettings copies them back and writes them out.
 */
#include "configurator/CTabOptions.h"

#include <QCheckBox>
#include <QLabel>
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

    connect(lapSlider_, &QSlider::valueChanged, this,
            [this](int v) { lapValue_->setText(QString::fromStdString(secondsLabel(v))); });

    LoadSettings();
}

void CTabOptions::LoadSettings()
{
    page_.LoadSettings(cfg_);
    lapSlider_->setValue(page_.roundDuration);
    // Set directly as well, since valueChanged is not sent when the loaded time equals the
    // slider's present value.
    lapValue_->setText(QString::fromStdString(secondsLabel(lapSlider_->value())));
    sound_->setChecked(page_.sound);
}

void CTabOptions::WriteSettings(std::ostream& out)
{
    page_.roundDuration = lapSlider_->value();
    page_.sound = sound_->isChecked();
    page_.WriteSettings(out);
}

} // namespace kelvane
