/*
 * Drives a real configurator dialog by mouse and keyboard in a temporary folder, and can switch
 * the process to an ordinary user. SetUp makes the folder the working one, and open builds a fresh
 * table and dialog whose probes, chooser and message boxes are served from the fixture's members.
 * The input helpers need open first, since they look their widgets up in that dialog.
 */
#include "DialogFixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include <QAbstractButton>
#include <QComboBox>
#include <QTabWidget>

namespace kelvane {

AsOrdinaryUser::AsOrdinaryUser()
{
    // Real and effective user both, since access() asks about the real one;
    // the saved one stays root to come back.
    if (geteuid() == 0) switched_ = setresuid(65534, 65534, 0) == 0;
}

// As root, tries the switch there and back. If root cannot be regained the process aborts, since
// later tests would run as the wrong user.
bool AsOrdinaryUser::possible()
{
    if (geteuid() != 0) return true;
    if (setresuid(65534, 65534, 0) != 0) return false;
    if (setresuid(0, 0, 0) != 0) std::abort();
    return true;
}

AsOrdinaryUser::~AsOrdinaryUser()
{
    if (switched_ && setresuid(0, 0, 0) != 0) std::abort();
}

void DialogFixture::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    // Group and others may list and enter the folder but not write, so the user that
    // AsOrdinaryUser switches to can work here without being able to create files.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup);
    oldCwd_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
}

void DialogFixture::TearDown()
{
    // The dialog refers to the table, so it goes first.
    dialog_.reset();
    cfg_.reset();
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir::setCurrent(oldCwd_);
}

void DialogFixture::useFolder(const QString& path)
{
    folder_ = path;
    ASSERT_TRUE(QDir::setCurrent(path));
}

void DialogFixture::writeCfg(const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // open reads it.
    std::ofstream(folder().toStdString() + "/game.cfg", std::ios::binary) << text;
}

std::string DialogFixture::readCfg() const
{
    std::ifstream in(folder().toStdString() + "/game.cfg", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

CConfiguratorDialog& DialogFixture::open()
{
    // As a new run of the Configurator: the file read afresh, into a table of its own.
    dialog_.reset();
    cfg_ = std::make_unique<SettingsFile>((folder() + "/game.cfg").toStdString(), SettingsFile::diskReader());
    DialogServices services;
    // The callbacks read the members when called, so a test can change an answer after open.
    services.probes.screenSize = [this] { return screen_; };
    services.probes.portExists = [this](int n) { return ports_.count(n) != 0; };
    services.chooseFile = [this](QWidget*, const QString& initial) {
        chooserInitial_ = initial;
        if (!chooserMovesTo_.isEmpty()) QDir::setCurrent(chooserMovesTo_);
        return chosenFile_;
    };
    services.warn = [this](QWidget*, const QString& text) { messages_ << text; };
    dialog_ = std::make_unique<CConfiguratorDialog>(*cfg_, services);
    dialog_->show();
    dialog_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    return *dialog_;
}

bool DialogFixture::checked(const char* name)
{
    QAbstractButton* b = child<QAbstractButton>(name);
    return b && b->isChecked();
}

void DialogFixture::click(const char* name)
{
    QAbstractButton* b = child<QAbstractButton>(name);
    ASSERT_TRUE(b && b->isVisible()) << name;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

void DialogFixture::clickButton(const char* name)
{
    QAbstractButton* b = child<QAbstractButton>(name);
    ASSERT_TRUE(b && b->isVisible()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

void DialogFixture::pick(const char* name, int index)
{
    QComboBox* list = child<QComboBox>(name);
    ASSERT_TRUE(list && list->isVisible()) << name;
    ASSERT_LT(index, list->count());
    list->setFocus();
    // Steps toward the entry, so going from 0 to 2 takes two Down presses. A press that changes
    // nothing fails the test instead of looping forever.
    while (list->currentIndex() != index) {
        const int before = list->currentIndex();
        QTest::keyClick(list, before < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_NE(list->currentIndex(), before) << name;
    }
}

void DialogFixture::showTab(int index)
{
    QTabWidget* tabs = child<QTabWidget>("tabs");
    ASSERT_TRUE(tabs);
    QTabBar* bar = tabs->tabBar();
    // tabRect is in the tab bar's own coordinates, so the click goes to the bar and not to the tab
    // widget.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
}

} // namespace kelvane
