#pragma once
// The one dialog of the configurator: four pages in a tab control and the
// Save and Quit, Cancel and Load Defaults buttons.

#include <QDialog>

#include "configurator/CTabHovex.h"
#include "configurator/ConfiguratorPages.h"

class QTabWidget;

namespace kelvane {

class CTabDisplay;
class CTabGraphics;
class CTabOptions;
class SettingsFile;

// What the dialog asks of the computer and of the user beyond its controls.
struct DialogServices {
    SystemProbes probes;
    FileChooser chooseFile;
    Warning warn;
};

// The real screen, serial ports and file chooser.
DialogServices systemServices();

class CConfiguratorDialog : public QDialog {
    Q_OBJECT
public:
    CConfiguratorDialog(SettingsFile& cfg, DialogServices services, QWidget* parent = nullptr);

    // Writes game.cfg in the current folder from the pages. False, after
    // telling the user why, when a page holds what the file cannot or the
    // file could not be written; the old file is then left as it was.
    bool Save();
    void LoadDefaults();

    // The program's exit code once the dialog has closed: not 0 when the
    // last save failed and the user quit without saving after it.
    int exitCode() const;

    // The text Save writes.
    std::string fileText();

private:
    SettingsFile& cfg_;
    Warning warn_;
    bool saveFailed_ = false;
    QTabWidget* tabs_;
    CTabDisplay* display_;
    CTabGraphics* graphics_;
    CTabOptions* options_;
    CTabHovex* hovex_;
};

} // namespace kelvane
