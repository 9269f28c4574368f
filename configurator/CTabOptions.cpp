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
    QLabel* portCaption = label("operatorPortLabel", "Operator page port:", 7, 46, 68, 8);
    operatorPort_ = editBox("operatorPort", 77, 44, 29, 13);
    operatorPort_->setMaxLength(OptionsPage::kPortBoxLength);
    operatorPort_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), operatorPort_));
    operatorPort_->setToolTip("The therapist's browser shows the game's state at http://127.0.0.1:<port>/ "
                              "on this computer. 0 is off.");
    startAfter(operatorPort_, portCaption);
    QLabel* hint = label("operatorPortHint", "0 is off", 110, 46, 40, 8);
    // Beside the box wherever the caption's width put it.
    hint->move(operatorPort_->geometry().right() + du().x(4), hint->y());

    connect(lapSlider_, &QSlider::valueChanged, this,
            [this](int v) { lapValue_->setText(QString::fromStdString(secondsLabel(v))); });

    LoadSettings();
}

void CTabOptions::LoadSettings()
{
    page_.LoadSettings(cfg_);
    lapSlider_->setValue(page_.roundDuration);
    lapValue_->setText(QString::fromStdString(secondsLabel(lapSlider_->value())));
    sound_->setChecked(page_.sound);
    operatorPort_->setText(QString::fromStdString(page_.operatorPort));
}

void CTabOptions::WriteSettings(std::ostream& out)
{
    page_.roundDuration = lapSlider_->value();
    page_.sound = sound_->isChecked();
    page_.operatorPort = operatorPort_->text().toStdString();
    page_.WriteSettings(out);
}

} // namespace kelvane
