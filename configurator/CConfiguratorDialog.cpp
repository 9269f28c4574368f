/*
 * Builds a fixed-size dialog around four tabbed pages that share one SettingsFile, and turns what
 * the pages hold back into the text of game.cfg. Saving first asks the Hovex page for a reason to
 * refuse, then collects the text and replaces the file. Loading defaults empties the shared
 * settings and has the pages read them again. A failed write leaves the dialog open and is
 * remembered for the exit code.
 */
#include "configurator/CConfiguratorDialog.h"

#include <sstream>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "configurator/AppIcon.h"
#include "configurator/CTabDisplay.h"
#include "configurator/CTabGraphics.h"
#include "configurator/CTabOptions.h"
#include "configurator/GameCfgFile.h"
#include "configurator/SerialPortProbe.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace kelvane {
namespace {

PixelSize primaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    // The game sizes its window in device pixels.
    const QSize size = screen->size() * screen->devicePixelRatio();
    return {size.width(), size.height()};
}

// Focuses the first control of `page` that takes the keyboard.
void focusPage(QWidget* page)
{
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the page. The ancestor test passes over other pages' controls and the dialog's buttons.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

DialogServices systemServices()
{
    DialogServices s;
    s.probes.screenSize = primaryScreenSize;
    s.probes.portExists = serialPortExists;
    s.chooseFile = choosePlaybackFile;
    s.warn = showWarning;
    return s;
}

// The dialog and its pages work on the caller's cfg by reference, so it must outlive them.
CConfiguratorDialog::CConfiguratorDialog(SettingsFile& cfg, DialogServices services, QWidget* parent)
    : QDialog(parent), cfg_(cfg), warn_(services.warn), saveFile_(keys::kGameCfg)
{
    setWindowTitle(QStringLiteral("Configure Kelvane"));
    setWindowIcon(appIcon());
    // Dialog units follow the dialog's font, so the fixed size and the positions below scale
    // together with the text.
    const DialogUnits du(font());
    setFixedSize(du.x(252), du.y(145));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setGeometry(du.rect(7, 7, 237, 110));
    // Each page loads itself from game.cfg as it is made, Display first.
    display_ = new CTabDisplay(cfg_, services.probes.screenSize, tabs_);
    graphics_ = new CTabGraphics(cfg_, tabs_);
    options_ = new CTabOptions(cfg_, tabs_);
    hovex_ = new CTabHovex(cfg_, services.probes.portExists, services.chooseFile, services.warn, tabs_);
    tabs_->addTab(display_, QStringLiteral("Display"));
    tabs_->addTab(graphics_, QStringLiteral("Graphics"));
    tabs_->addTab(options_, QStringLiteral("Game Options"));
    tabs_->addTab(hovex_, QStringLiteral("Hovex"));
    tabs_->setCurrentIndex(0);
    // Connected only after the tabs are in place, because adding the first tab also changes the
    // current one. The first page gets its focus at the end of the constructor instead.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { focusPage(tabs_->widget(i)); });

    auto* save = new QPushButton(QStringLiteral("Save and Quit"), this);
    save->setObjectName(QStringLiteral("saveAndQuit"));
    save->setGeometry(du.rect(184, 123, 60, 14));
    save->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(du.rect(142, 123, 32, 14));
    auto* defaults = new QPushButton(QStringLiteral("Load Defaults"), this);
    defaults->setObjectName(QStringLiteral("loadDefaults"));
    defaults->setGeometry(du.rect(7, 123, 57, 14));

    // A save that fails has said why; the dialog stays open to fix it or cancel.
    connect(save, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, &CConfiguratorDialog::LoadDefaults);

    focusPage(display_);
}

// The whole text is built in memory, so Save has it complete before the old file is touched.
std::string CConfiguratorDialog::fileText()
{
    std::ostringstream out;
    writeGameCfg(out, *display_, *graphics_, *hovex_, *options_);
    return out.str();
}

bool CConfiguratorDialog::Save()
{
    // The refusal comes before any writing and brings its page to the front. It leaves saveFailed_
    // alone, so that flag speaks of the last attempted write, not of a refused save.
    if (const std::string why = hovex_->refusal(); !why.empty()) {
        tabs_->setCurrentWidget(hovex_);
        if (warn_) warn_(this, QString::fromStdString(why));
        return false;
    }
    // decodeName and encodeName convert between the file system's bytes and QString, so a name
    // outside ASCII survives the round trip.
    const QString path = QDir::current().absoluteFilePath(QFile::decodeName(saveFile_.c_str()));
    const FileWriteResult written = replaceFileText(QFile::encodeName(path).toStdString(), fileText());
    // Set on every attempted write, so a later success clears an earlier failure.
    saveFailed_ = !written.ok;
    if (saveFailed_ && warn_)
        warn_(this, QStringLiteral("game.cfg could not be written:\n%1\n\nNothing was saved: the old game.cfg is as it "
                                   "was. Make room or get write access and save again, or cancel.")
                        .arg(QFile::decodeName(written.error.c_str())));
    return written.ok;
}

// A failed write followed by Cancel gives 1. A failed write followed by a good save gives 0, and
// so does cancelling without having tried to save.
int CConfiguratorDialog::exitCode() const { return saveFailed_ && result() != QDialog::Accepted ? 1 : 0; }

void CConfiguratorDialog::LoadDefaults()
{
    // Forget what was read; the file keeps it until the next save.
    cfg_.clear();
    // The clear has to come before these calls: each page rereads the shared settings and would
    // otherwise show the stored values again.
    display_->LoadSettings();
    graphics_->LoadSettings();
    options_->LoadSettings();
    hovex_->LoadSettings();
}

} // namespace kelvane
