/*
 * Declares a page that loads settings through a DisplayPage record into its controls and writes
 * them back the same way. It refers to the caller's SettingsFile, which must outlive it.
 */
#pragma once
// The Display page: display mode, window size and renderer.

#include <functional>
#include <iosfwd>

#include "configurator/CTabPage.h"
#include "configurator/DisplayPage.h"

namespace kelvane {

class SettingsFile;

class CTabDisplay : public CTabPage {
    Q_OBJECT
public:
    CTabDisplay(SettingsFile& cfg, std::function<PixelSize()> screenSize, QWidget* parent);

    void LoadSettings();
    void WriteSettings(std::ostream& out);

private:
    void showPage();
    void readPage();

    SettingsFile& cfg_;
    std::function<PixelSize()> screenSize_;
    DisplayPage page_;
    QButtonGroup* modeGroup_;
    QButtonGroup* rendererGroup_;
    QComboBox* sizeList_;
};

} // namespace kelvane
