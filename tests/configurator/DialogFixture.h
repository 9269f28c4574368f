#pragma once
// A configurator dialog opened in a temporary game folder, with a fixed
// screen, fixed serial ports and a scripted file chooser.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "configurator/CConfiguratorDialog.h"
#include "DefaultGameCfg.h"
#include "settings/SettingsFile.h"

class QAbstractButton;
class QComboBox;

namespace kelvane {

// Runs a scope as an ordinary user when the tests run as root, so that file
// permissions mean something.
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // False when the tests run as root and cannot become another user, so
    // file permissions cannot be tested.
    static bool possible();

private:
    bool switched_ = false;
};

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString folder() const { return folder_.isEmpty() ? dir_.path() : folder_; }
    // Works in `path` from now on instead of the temporary folder.
    void useFolder(const QString& path);
    void writeCfg(const std::string& text);
    std::string readCfg() const;
    // Opens a new dialog on the folder's game.cfg, read afresh, as each start of the program does.
    CConfiguratorDialog& open();

    template <typename T>
    T* child(const char* name)
    {
        T* w = dialog_->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    bool checked(const char* name);
    // A click on the indicator, where a user clicks a radio button or box.
    void click(const char* name);
    void clickButton(const char* name);
    // Picks an entry of a drop-down list with the keyboard, as a user may.
    void pick(const char* name, int index);
    void showTab(int index);

    std::set<int> ports_{1, 3, 12};
    PixelSize screen_{1280, 1024};
    QString chosenFile_;     // what the chooser returns; "" is a cancel
    QString chooserInitial_; // the initial name it was given
    QString chooserMovesTo_; // a folder the chooser leaves as the working folder
    QStringList messages_;   // every message box the dialog showed, in order

    std::unique_ptr<SettingsFile> cfg_;  // what the dialog edits; outlives it
    std::unique_ptr<CConfiguratorDialog> dialog_;

private:
    QTemporaryDir dir_;
    QString folder_;
    QString oldCwd_;
};

} // namespace kelvane
