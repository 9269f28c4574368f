#pragma once
// Base of the four pages: places controls in dialog units. A caption never
// comes out narrower than its text: fonts and styles differ in how wide
// text and indicators are for the same dialog units.

#include <QWidget>

#include "configurator/DialogUnits.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace kelvane {

class CTabPage : public QWidget {
    Q_OBJECT
public:
    explicit CTabPage(QWidget* parent);

protected:
    const DialogUnits& du() const { return du_; }

    QGroupBox* groupBox(const char* caption, int x, int y, int w, int h);
    QLabel* label(const char* name, const char* caption, int x, int y, int w, int h);
    QRadioButton* radio(QButtonGroup* group, int id, const char* name, const char* caption, int x, int y, int w, int h);
    QCheckBox* checkBox(const char* name, const char* caption, int x, int y, int w, int h);
    QPushButton* button(const char* name, const char* caption, int x, int y, int w, int h);
    QLineEdit* editBox(const char* name, int x, int y, int w, int h);
    // A drop-down list is as tall as its font needs; only its width is given.
    QComboBox* dropDown(const char* name, int x, int y, int w);
    QSlider* slider(const char* name, int minimum, int maximum, int tickInterval, int x, int y, int w, int h);
    QButtonGroup* radioGroup();

    // Moves `control` right to start past `caption` on its row, keeping its
    // right edge, when the caption's text came out wider than its box.
    static void startAfter(QWidget* control, const QWidget* caption);

private:
    DialogUnits du_;
};

} // namespace kelvane
