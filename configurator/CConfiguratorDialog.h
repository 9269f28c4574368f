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
};

// The real screen, serial ports and file chooser.
DialogServices systemServices();

class CConfiguratorDialog : public QDialog {
    Q_OBJECT
public:
    CConfiguratorDialog(SettingsFile& cfg, DialogServices services, QWidget* parent = nullptr);

    // Writes game.cfg in the current folder from the pages; false when it
    // could not be written, in which case the old file is left as it was.
    bool Save();
    void LoadDefaults();

    // The text Save writes.
    std::string fileText();

private:
    SettingsFile& cfg_;
    QTabWidget* tabs_;
    CTabDisplay* display_;
    CTabGraphics* graphics_;
    CTabOptions* options_;
    CTabHovex* hovex_;
};

} // namespace kelvane
