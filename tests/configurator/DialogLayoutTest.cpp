// Every page at the default font: each control inside its page, its text not
// cut off, no two controls drawn over each other. The pages are also saved
// as pictures to look at.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

#include "DialogFixture.h"

namespace kelvane {
namespace {

// The part of a control that shows something: a label's or button's text
// may be shorter than its box.
QRect drawnRect(const QWidget* w)
{
    QRect r = w->geometry();
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w)) {
        if (!qobject_cast<const QPushButton*>(w)) r.setWidth(std::min(r.width(), w->sizeHint().width()));
    }
    return r;
}

// Width the control's text needs, without the style's minimum button width.
int neededWidth(const QWidget* w)
{
    if (auto* b = qobject_cast<const QPushButton*>(w)) {
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        return b->fontMetrics().horizontalAdvance(b->text()) + 2 * margin;
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->fontMetrics().horizontalAdvance(g->title()) + 16;
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w))
        return w->sizeHint().width();
    return 0;
}

int neededHeight(const QWidget* w)
{
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w))
        return w->fontMetrics().height();
    return 0;
}

bool contains(const QWidget* outer, const QWidget* inner)
{
    return qobject_cast<const QGroupBox*>(outer) && outer->geometry().contains(inner->geometry());
}

// The caption that sits on the line on purpose.
bool captionOnLine(const QWidget* a, const QWidget* b)
{
    auto isLine = [](const QWidget* w) {
        auto* f = qobject_cast<const QFrame*>(w);
        return f && f->frameShape() == QFrame::HLine;
    };
    return (isLine(a) && b->objectName() == "advancedLabel") || (isLine(b) && a->objectName() == "advancedLabel");
}

void checkLayout(QWidget* parent, const QString& where)
{
    const QList<QWidget*> controls = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* w : controls) {
        if (!w->isVisibleTo(parent)) continue;
        const QString name = where + "/" + (w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
        EXPECT_TRUE(parent->rect().contains(w->geometry()))
            << name.toStdString() << " leaves its parent: " << w->geometry().right() << "," << w->geometry().bottom()
            << " in " << parent->width() << "x" << parent->height();
        EXPECT_LE(neededWidth(w), w->width()) << name.toStdString() << " cuts its text";
        EXPECT_LE(neededHeight(w), w->height()) << name.toStdString() << " cuts its text";
    }
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (!a->isVisibleTo(parent) || !b->isVisibleTo(parent)) continue;
            if (contains(a, b) || contains(b, a) || captionOnLine(a, b)) continue;
            EXPECT_FALSE(drawnRect(a).intersects(drawnRect(b)))
                << where.toStdString() << ": " << a->objectName().toStdString() << a->metaObject()->className()
                << " overlaps " << b->objectName().toStdString() << b->metaObject()->className();
        }
}

// The default font, and a larger one as on a high-resolution screen.
class DialogLayoutTest : public DialogFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        oldFont_ = QApplication::font();
        if (GetParam() > 0) {
            QFont larger = oldFont_;
            larger.setPointSize(GetParam());
            QApplication::setFont(larger);
        }
    }
    void TearDown() override
    {
        DialogFixture::TearDown();
        QApplication::setFont(oldFont_);
    }

private:
    QFont oldFont_;
};

TEST_P(DialogLayoutTest, EveryPageFits)
{
    // COM25 is configured but unplugged: its entry says so.
    ports_ = {1, 3, 12, 32};
    writeCfg("hostname = therapist-computer.example\nhovex_datafile = data/session-12.bin\nfpslimit = 60\n"
             "round_duration = 600\ncomm_port = 25\n");
    open();
    QDir().mkpath(KELVANE_SHOT_DIR);
    checkLayout(dialog_.get(), "dialog");
    QTabWidget* tabs = child<QTabWidget>("tabs");
    const char* const names[] = {"display", "graphics", "options", "hovex"};
    for (int i = 0; i < 4; ++i) {
        showTab(i);
        checkLayout(tabs->widget(i), names[i]);
        const QString size = GetParam() > 0 ? QString("-%1pt").arg(GetParam()) : QString();
        const QString file = QString("%1/configurator-%2%3.png").arg(KELVANE_SHOT_DIR, names[i], size);
        EXPECT_TRUE(dialog_->grab().save(file)) << file.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Font, DialogLayoutTest, ::testing::Values(0, 14),
                         [](const auto& info) { return info.param ? "Size" + std::to_string(info.param) : std::string("Default"); });

} // namespace
} // namespace kelvane
