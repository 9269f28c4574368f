#pragma once
// The Hovex page: how the game reaches the therapist computer.

#include <functional>
#include <iosfwd>

#include <QString>

#include "configurator/CTabPage.h"
#include "configurator/HovexPage.h"

namespace kelvane {

// Asks the user for a playback file; returns its path, or "" when cancelled.
using FileChooser = std::function<QString(QWidget* parent, const QString& initialName)>;
QString choosePlaybackFile(QWidget* parent, const QString& initialName);

class CTabHovex : public CTabPage {
    Q_OBJECT
public:
    CTabHovex(SettingsFile& cfg, PortProbe portExists, FileChooser chooser, QWidget* parent);

    void LoadSettings();
    void WriteSettings(std::ostream& out);

private:
    void openFile();
    void readPage();

    SettingsFile& cfg_;
    PortProbe portExists_;
    FileChooser chooser_;
    HovexPage page_;
    QButtonGroup* modeGroup_;
    QLineEdit* hostname_;
    QLineEdit* port_;
    QComboBox* portList_;
    QLineEdit* dataFile_;
    QCheckBox* legacy_;
};

} // namespace kelvane
