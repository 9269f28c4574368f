/*
 * Creates a page's controls from positions in dialog units, which du_ turns into pixels. The
 * controls are children of the page, so Qt deletes them with it. Labels, radio buttons and check
 * boxes may come out wider than asked to fit their text; a page then calls startAfter to move the
 * neighbouring control out of the way.
 */
#include "configurator/CTabPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace kelvane {
namespace {

// sizeHint covers the text and any indicator in the present font and style. The control only
// grows, and only to the right; its position and height stay.
void widenToText(QWidget* w)
{
    if (w->width() < w->sizeHint().width()) w->resize(w->sizeHint().width(), w->height());
}

} // namespace

// The QWidget base is built first, so font() is already usable here. The units are measured once,
// and a later font change does not move the controls.
CTabPage::CTabPage(QWidget* parent) : QWidget(parent), du_(font()) {}

QGroupBox* CTabPage::groupBox(const char* caption, int x, int y, int w, int h)
{
    // Only a frame: the controls drawn inside it are children of the page and use page positions.
    // Later siblings lie on top, so a page creates the box before them.
    auto* box = new QGroupBox(QString::fromUtf8(caption), this);
    box->setGeometry(du_.rect(x, y, w, h));
    return box;
}

QLabel* CTabPage::label(const char* name, const char* caption, int x, int y, int w, int h)
{
    auto* l = new QLabel(QString::fromUtf8(caption), this);
    l->setObjectName(QString::fromUtf8(name));
    l->setGeometry(du_.rect(x, y, w, h));
    widenToText(l);
    return l;
}

QRadioButton* CTabPage::radio(QButtonGroup* group, int id, const char* name, const char* caption, int x, int y, int w,
                              int h)
{
    auto* r = new QRadioButton(QString::fromUtf8(caption), this);
    r->setObjectName(QString::fromUtf8(name));
    r->setGeometry(du_.rect(x, y, w, h));
    widenToText(r);
    // Pages find the button again by this id, so it must be unique in its group and not -1, which
    // Qt uses for no button.
    group->addButton(r, id);
    return r;
}

QCheckBox* CTabPage::checkBox(const char* name, const char* caption, int x, int y, int w, int h)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption), this);
    c->setObjectName(QString::fromUtf8(name));
    c->setGeometry(du_.rect(x, y, w, h));
    widenToText(c);
    return c;
}

QPushButton* CTabPage::button(const char* name, const char* caption, int x, int y, int w, int h)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(du_.rect(x, y, w, h));
    return b;
}

QLineEdit* CTabPage::editBox(const char* name, int x, int y, int w, int h)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromUtf8(name));
    e->setGeometry(du_.rect(x, y, w, h));
    return e;
}

QComboBox* CTabPage::dropDown(const char* name, int x, int y, int w)
{
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromUtf8(name));
    c->setGeometry(du_.x(x), du_.y(y), du_.x(w), c->sizeHint().height());
    return c;
}

QSlider* CTabPage::slider(const char* name, int minimum, int maximum, int tickInterval, int x, int y, int w, int h)
{
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setObjectName(QString::fromUtf8(name));
    s->setRange(minimum, maximum);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(tickInterval);
    s->setGeometry(du_.rect(x, y, w, h));
    return s;
}

void CTabPage::startAfter(QWidget* control, const QWidget* caption)
{
    const int gap = 4;
    // QRect::right() is left + width - 1, hence the + 1: a caption at 10 with width 50 has right
    // 59, so the control starts at 64. A control at 60 with width 100 then keeps its right edge of
    // 159 and gets width 96.
    const int start = caption->geometry().right() + 1 + gap;
    if (control->x() >= start) return;
    const int right = control->geometry().right();
    control->setGeometry(start, control->y(), right - start + 1, control->height());
}

QButtonGroup* CTabPage::radioGroup()
{
    // The radio buttons of a page share one parent, so without groups of their own Qt could treat
    // them as a single exclusive set.
    auto* g = new QButtonGroup(this);
    g->setExclusive(true);
    return g;
}

} // namespace kelvane
