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

// Tells the user why something they asked for was not done.
using Warning = std::function<void(QWidget* parent, const QString& text)>;
void showWarning(QWidget* parent, const QString& text);

class CTabHovex : public CTabPage {
    Q_OBJECT
public:
    CTabHovex(SettingsFile& cfg, PortProbe portExists, FileChooser chooser, Warning warn, QWidget* parent);

    void LoadSettings();
    void WriteSettings(std::ostream& out);
    // Why the page cannot be saved as it stands; "" when it can.
    std::string refusal();

private:
    void openFile();
    void readPage();

    SettingsFile& cfg_;
    PortProbe portExists_;
    FileChooser chooser_;
    Warning warn_;
    HovexPage page_;
    QButtonGroup* modeGroup_;
    QLineEdit* hostname_;
    QLineEdit* port_;
    QComboBox* portList_;
    int portListWidth_ = 0; // as laid out, before any entry is in it
    QLineEdit* dataFile_;
    QCheckBox* legacy_;
};

} // namespace kelvane
