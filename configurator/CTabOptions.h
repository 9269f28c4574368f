#pragma once
// The Game Options page: lap time, sound, the session record and the
// operator page's port.

#include <iosfwd>

#include "configurator/CTabPage.h"
#include "configurator/OptionsPage.h"

namespace kelvane {

class CTabOptions : public CTabPage {
    Q_OBJECT
public:
    CTabOptions(SettingsFile& cfg, QWidget* parent);

    void LoadSettings();
    void WriteSettings(std::ostream& out);

private:
    SettingsFile& cfg_;
    OptionsPage page_;
    QSlider* lapSlider_;
    QLabel* lapValue_;
    QCheckBox* sound_;
    QCheckBox* records_;
    QCheckBox* recordsValues_;
    QLineEdit* recordsDir_;
    QLineEdit* operatorPort_;
};

} // namespace kelvane
