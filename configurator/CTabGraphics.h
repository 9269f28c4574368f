#pragma once
// The Graphics page: quality list, frame-rate cap and the detail controls.

#include <iosfwd>

#include "configurator/CTabPage.h"
#include "configurator/GraphicsPage.h"

namespace kelvane {

class CTabGraphics : public CTabPage {
    Q_OBJECT
public:
    CTabGraphics(SettingsFile& cfg, QWidget* parent);

    void LoadSettings();
    void WriteSettings(std::ostream& out);

private:
    void showRecord();
    void readPage();

    SettingsFile& cfg_;
    GraphicsPage page_;
    QComboBox* qualityList_;
    QSlider* fpsSlider_;
    QLabel* fpsValue_;
    QButtonGroup* waterGroup_;
    QButtonGroup* foliageGroup_;
    QCheckBox* wakes_;
    QCheckBox* fsaa_;
    QComboBox* renderScale_;
};

} // namespace kelvane
