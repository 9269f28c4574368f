/*
 * Lets the user pick one of three connection modes and fill in what each needs, with a HovexPage
 * record behind the widgets. LoadSettings fills the record and then the controls; WriteSettings
 * and refusal both read the controls back first, so they act on what is on screen. Editing a
 * mode's host, port or serial port also checks that mode's button. The port probe, file chooser
 * and warning are passed in as callables, and two Qt dialogs that fit the last two are defined
 * here.
 */
#include "configurator/CTabHovex.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace kelvane {
namespace {
// Button ids within modeGroup_. LoadSettings turns a mode into an id and readPage turns it back,
// so a new mode needs a case in both.
enum Id { kEthernet = 1022, kCommPort = 1023, kFilePlayback = 1024 };
}

QString choosePlaybackFile(QWidget* parent, const QString& initialName)
{
    QFileDialog dialog(parent, QStringLiteral("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Hovex Playback Files (*.bin)"));
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    if (!initialName.isEmpty()) dialog.selectFile(initialName);
    // An empty string stands for a cancelled dialog; openFile then keeps the present file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void showWarning(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Configure Kelvane"), text);
}

CTabHovex::CTabHovex(SettingsFile& cfg, PortProbe portExists, FileChooser chooser, Warning warn, QWidget* parent)
    : CTabPage(parent), cfg_(cfg), portExists_(std::move(portExists)), chooser_(std::move(chooser)),
      warn_(std::move(warn))
{
    modeGroup_ = radioGroup();

    groupBox("Therapist Computer", 7, 3, 219, 65);
    QRadioButton* ethernet = radio(modeGroup_, kEthernet, "ethernet", "Ethernet:", 14, 17, 47, 10);
    hostname_ = editBox("hostname", 72, 16, 66, 13);
    // What the box shows is what is saved: no silent cut.
    hostname_->setMaxLength(static_cast<int>(HovexPage::kMaxHostName));
    label("portLabel", "Port:", 143, 18, 17, 8);
    port_ = editBox("port", 164, 16, 29, 13);
    port_->setMaxLength(HovexPage::kPortBoxLength);
    // Typed characters other than digits are rejected; the star in the pattern lets the box be
    // emptied.
    port_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), port_));
    QRadioButton* commPort = radio(modeGroup_, kCommPort, "commPort", "COMM Port:", 13, 34, 55, 10);
    portList_ = dropDown("serialPorts", 71, 33, 55);
    QRadioButton* filePlayback = radio(modeGroup_, kFilePlayback, "filePlayback", "File Playback:", 13, 51, 56, 10);
    dataFile_ = editBox("dataFile", 71, 51, 99, 12);
    dataFile_->setReadOnly(true);
    QPushButton* open = button("openFile", "Open File", 176, 50, 44, 13);
    // The three boxes after the mode buttons stay in one column.
    const QList<QWidget*> boxes{hostname_, portList_, dataFile_};
    // Each box is checked against all three captions, not just its own, so one wide caption shifts
    // the boxes together. The order of the pairs does not matter, because startAfter only moves a
    // box to the right.
    for (const QRadioButton* mode : {ethernet, commPort, filePlayback})
        for (QWidget* box : boxes) startAfter(box, mode);
    // Taken after the loop above, which may have narrowed the list. LoadSettings uses it as the
    // least width, so the list can shrink back when a reload brings shorter entries.
    portListWidth_ = portList_->width();
    portList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    legacy_ = checkBox("legacyCompat", "Enable Legacy Compatibility Mode", 7, 73, 124, 10);

    // activated is sent for a user's choice only, so filling the list leaves the mode alone,
    // unlike textChanged below, which setText also sends.
    connect(portList_, &QComboBox::activated, this, [this] { modeGroup_->button(kCommPort)->setChecked(true); });
    auto typed = [this] { modeGroup_->button(kEthernet)->setChecked(true); };
    connect(hostname_, &QLineEdit::textChanged, this, typed);
    connect(port_, &QLineEdit::textChanged, this, typed);
    connect(open, &QPushButton::clicked, this, &CTabHovex::openFile);

    LoadSettings();
}

void CTabHovex::LoadSettings()
{
    page_.LoadSettings(cfg_, portExists_);
    // Filling the boxes checks "Ethernet:"; the mode is set after them.
    hostname_->setText(QString::fromStdString(page_.hostname));
    // setText leaves the cursor at the end; at 0, a name longer than the box shows its beginning.
    hostname_->setCursorPosition(0);
    port_->setText(QString::fromStdString(page_.port));
    legacy_->setChecked(page_.legacyCompat);
    // A reload would otherwise add its ports after the earlier ones, and list positions would no
    // longer match page_.ports.
    portList_->clear();
    for (std::size_t i = 0; i < page_.ports.size(); ++i)
        portList_->addItem(QString::fromStdString(page_.portEntryText(i)));
    // An unplugged port's entry is longer than a port name: the list grows to show it.
    portList_->resize(std::max(portListWidth_, portList_->sizeHint().width()), portList_->height());
    // Adding the first item to an empty list makes it current, so the page's choice is set after
    // the loop. An index of -1 selects nothing.
    portList_->setCurrentIndex(page_.selectedPort);
    dataFile_->setText(QString::fromStdString(page_.dataFile));
    dataFile_->setCursorPosition(0);
    switch (page_.mode) {
    case HovexMode::Ethernet: modeGroup_->button(kEthernet)->setChecked(true); break;
    case HovexMode::CommPort: modeGroup_->button(kCommPort)->setChecked(true); break;
    case HovexMode::FilePlayback: modeGroup_->button(kFilePlayback)->setChecked(true); break;
    case HovexMode::None: break;
    }
}

void CTabHovex::WriteSettings(std::ostream& out)
{
    readPage();
    page_.WriteSettings(out);
}

std::string CTabHovex::refusal()
{
    readPage();
    return page_.refusal();
}

void CTabHovex::readPage()
{
    switch (modeGroup_->checkedId()) {
    case kEthernet: page_.mode = HovexMode::Ethernet; break;
    case kCommPort: page_.mode = HovexMode::CommPort; break;
    case kFilePlayback: page_.mode = HovexMode::FilePlayback; break;
    // checkedId is -1 while no button is checked, which ends up here.
    default: page_.mode = HovexMode::None; break;
    }
    page_.hostname = hostname_->text().toStdString();
    page_.port = port_->text().toStdString();
    // The list has one entry for each element of page_.ports, in the same order, so the position
    // serves as the index; it is -1 for an empty list.
    page_.selectedPort = portList_->currentIndex();
    page_.dataFile = dataFile_->text().toStdString();
    page_.legacyCompat = legacy_->isChecked();
}

void CTabHovex::openFile()
{
    // The path is saved relative to the folder game.cfg lives in, whatever
    // folder the chooser ends up in.
    const QString before = QDir::currentPath();
    // A page without a chooser behaves as if the user had cancelled.
    const QString chosen = chooser_ ? chooser_(this, dataFile_->text()) : QString();
    if (!chosen.isEmpty()) {
        const QString full = QFileInfo(chosen).absoluteFilePath();
        QString base = before;
        // currentPath ends in a slash only at the root: "/srv/game" becomes "/srv/game/", while
        // "/" stays as it is.
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        const std::string path = MakeRelativePath(base.toStdString(), full.toStdString());
        // An empty reason means the path is accepted. A refused path leaves the box with the file
        // it had.
        const std::string why = HovexPage::playbackPathRefusal(path);
        if (why.empty()) dataFile_->setText(QString::fromStdString(path));
        else if (warn_) warn_(this, QString::fromStdString(why));
    }
    // Done after a choice, a cancel and a refusal alike: a file dialog can change the process's
    // working directory, and the next call would take that as its base.
    QDir::setCurrent(before);
}

} // namespace kelvane
