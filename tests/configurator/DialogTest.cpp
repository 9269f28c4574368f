// The dialog driven as a user drives it: clicks, list picks, typing, Enter
// and Escape, and what ends up in game.cfg.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>

#include "DialogFixture.h"
#include "settings/SettingsKeys.h"

namespace kelvane {
namespace {

using DialogTest = DialogFixture;

// Only ten keys are set, and the rest must follow from them: quality = low alone brings flat water
// and flat foliage, while wakes stays on and fsaa off. comm_port = 12 alone selects the serial
// mode. The exact text "COM12" also shows the port counts as present, since an absent one carries
// a note after its name.
TEST_F(DialogTest, OpensOnTheValuesOfGameCfg)
{
    // The line ends are CR LF on purpose. Values are matched whole, so a carriage return left on
    // "low" would make it an unknown word and the page would open on Medium.
    writeCfg("render_system = opengl\r\ndisplay = full-primary\r\nwindow_width = 1024\r\nwindow_height = 768\r\n"
             "quality = low\r\nfpslimit = 25\r\ncomm_port = 12\r\nlegacy_compat = on\r\nround_duration = 300\r\n"
             "sound = off\r\n");
    open();
    EXPECT_EQ(child<QTabWidget>("tabs")->currentIndex(), 0);
    EXPECT_TRUE(checked("openGL"));
    EXPECT_TRUE(checked("fullPrimary"));
    // This needs a screen larger than 1024 by 768 in both directions, because the list holds only
    // sizes strictly inside the screen.
    EXPECT_EQ(child<QComboBox>("windowSizes")->currentText(), "1024 x 768");
    EXPECT_EQ(child<QComboBox>("quality")->currentText(), "Low");
    EXPECT_TRUE(checked("waterFlat"));
    EXPECT_TRUE(checked("foliageFlat"));
    EXPECT_TRUE(checked("wakes"));
    EXPECT_FALSE(checked("fsaa"));
    EXPECT_EQ(child<QLabel>("fpsValue")->text(), "25 FPS");
    EXPECT_EQ(child<QLabel>("lapValue")->text(), "300 secs.");
    EXPECT_FALSE(checked("sound"));
    EXPECT_TRUE(checked("commPort"));
    EXPECT_EQ(child<QComboBox>("serialPorts")->currentText(), "COM12");
    EXPECT_TRUE(checked("legacyCompat"));
    EXPECT_FALSE(dialog_->windowIcon().isNull());
    EXPECT_EQ(dialog_->windowTitle(), "Configure Kelvane");
}

// Touching the size list switches the mode to windowed, even when the file asked for the second
// screen.
TEST_F(DialogTest, PickingAWindowSizeSelectsWindowed)
{
    writeCfg("display = full-secondary\n");
    open();
    pick("windowSizes", 2);
    EXPECT_TRUE(checked("windowed"));
    EXPECT_FALSE(checked("fullSecondary"));

    // The link runs one way: going to full screen leaves the chosen size alone, since the size is
    // written in every display mode.
    click("fullPrimary");
    EXPECT_TRUE(checked("fullPrimary"));
    EXPECT_FALSE(checked("windowed"));
    EXPECT_EQ(child<QComboBox>("windowSizes")->currentIndex(), 2);
}

// List entries are 0 Low, 1 Medium, 2 High and 3 Custom. Each click on a detail compares all
// details with the presets again, so the list leaves a preset and also returns to it by itself.
TEST_F(DialogTest, GraphicsDetailsAndQualityListFollowEachOther)
{
    open();
    showTab(1);
    QComboBox* quality = child<QComboBox>("quality");
    ASSERT_EQ(quality->currentText(), "Medium");
    click("fsaa");
    EXPECT_EQ(quality->currentText(), "Custom ...");
    click("fsaa");
    EXPECT_EQ(quality->currentText(), "Medium");

    // High means terrain reflections and full foliage. Reflecting everything goes beyond that
    // preset, so the list must show Custom and the terrain choice must be released.
    pick("quality", 2);
    EXPECT_TRUE(checked("waterReflectTerrain"));
    EXPECT_TRUE(checked("foliageAll"));
    click("waterReflectAll");
    EXPECT_EQ(quality->currentText(), "Custom ...");
    EXPECT_FALSE(checked("waterReflectTerrain"));

    pick("quality", 0);
    EXPECT_TRUE(checked("waterFlat"));
    EXPECT_TRUE(checked("foliageFlat"));
    click("waterWavy");
    EXPECT_EQ(quality->currentText(), "Custom ...");
    // Custom is never a value in the file. Wavy water still belongs to the low level, so quality =
    // low is written and the water line carries the difference.
    const std::string text = dialog_->fileText();
    EXPECT_NE(text.find("quality = low\nwater = noreflect\nfoliage = simple\n"), std::string::npos) << text;

    // "Custom ..." itself changes no control.
    pick("quality", 3);
    EXPECT_TRUE(checked("waterWavy"));
    EXPECT_TRUE(checked("foliageFlat"));
}

// Keys move the sliders here so that the labels are tested through the slider's own change of
// value. No game.cfg is written first, so the frame rate starts at 40 and one step right gives 41.
TEST_F(DialogTest, SliderLabelsFollowEveryPosition)
{
    open();
    showTab(1);
    QSlider* fps = child<QSlider>("fpsLimit");
    fps->setFocus();
    QTest::keyClick(fps, Qt::Key_Right);
    EXPECT_EQ(child<QLabel>("fpsValue")->text(), "41 FPS");
    QTest::keyClick(fps, Qt::Key_End);
    EXPECT_EQ(child<QLabel>("fpsValue")->text(), "60 FPS");

    showTab(2);
    QSlider* lap = child<QSlider>("lapTime");
    lap->setFocus();
    QTest::keyClick(lap, Qt::Key_Home);
    EXPECT_EQ(child<QLabel>("lapValue")->text(), "60 secs.");
    QTest::keyClick(lap, Qt::Key_PageUp);
    // The size of a page step is not fixed by this test; the label is compared with whatever value
    // the slider reports.
    EXPECT_EQ(child<QLabel>("lapValue")->text(), QString("%1 secs.").arg(lap->value()));
    const std::string text = dialog_->fileText();
    EXPECT_NE(text.find("fpslimit = 60\n"), std::string::npos);
    EXPECT_NE(text.find(QString("round_duration = %1\n").arg(lap->value()).toStdString()), std::string::npos);
}

// The mode buttons follow the last control used: typing a host or port number means ethernet,
// picking a port from the list means serial. Without this a user could fill in a box whose value
// is then not saved, because only the keys of the chosen mode are written.
TEST_F(DialogTest, HovexModeFollowsWhatTheUserTouches)
{
    writeCfg("comm_port = 3\n");
    open();
    showTab(3);
    ASSERT_TRUE(checked("commPort"));
    QTest::keyClicks(child<QLineEdit>("hostname"), "x");
    EXPECT_TRUE(checked("ethernet"));
    EXPECT_FALSE(checked("commPort"));

    // Index 2 counts on the fixture offering at least three ports.
    pick("serialPorts", 2);
    EXPECT_TRUE(checked("commPort"));
    QTest::keyClicks(child<QLineEdit>("port"), "1");
    EXPECT_TRUE(checked("ethernet"));

    click("filePlayback");
    EXPECT_TRUE(checked("filePlayback"));
    EXPECT_FALSE(checked("ethernet"));
    EXPECT_FALSE(checked("commPort"));
}

TEST_F(DialogTest, PortBoxTakesAtMostFiveDigitsAndTheFileBoxNoTyping)
{
    open();
    showTab(3);
    QLineEdit* port = child<QLineEdit>("port");
    // The box opens on a default of four digits, so without clearing it only one more digit would
    // fit.
    port->clear();
    // The letter is dropped without using up a place, then 1 to 5 fill the box and 6 and 7 are
    // ignored.
    QTest::keyClicks(port, "12a34567");
    EXPECT_EQ(port->text(), "12345");

    QLineEdit* file = child<QLineEdit>("dataFile");
    QTest::keyClicks(file, "typed.bin");
    EXPECT_EQ(file->text(), "");
}

// The box limits the digits, not the value: 80801 is accepted while typing although no port is
// that high, and the bound is applied only when the page writes.
TEST_F(DialogTest, TheOperatorPagesPortIsTypedInDigitsAndSaved)
{
    writeCfg("operator_bind = 0.0.0.0\noperator_token = s3cret\n");
    open();
    showTab(2);
    QLineEdit* port = child<QLineEdit>("operatorPort");
    EXPECT_EQ(port->text(), "0");
    // A missing key shows as "0", which must go first or it would take one of the five places.
    port->clear();
    QTest::keyClicks(port, "80a80123");
    EXPECT_EQ(port->text(), "80801");
    port->clear();
    QTest::keyClicks(port, "8080");
    clickButton("saveAndQuit");
    const std::string saved = readCfg();
    // The address and the token come back exactly as the file had them, right after the port line.
    // Saving rewrites the whole file, so a page that did not carry them along would lose them.
    EXPECT_NE(saved.find("operator_port = 8080\noperator_bind = 0.0.0.0\noperator_token = s3cret\n"), std::string::npos)
        << saved;
}

TEST_F(DialogTest, OpenFileWritesThePathRelativeToTheGameFolder)
{
    writeCfg("hovex_datafile = old.bin\n");
    open();
    showTab(3);
    // A file with hovex_datafile opens in playback mode. Another mode is chosen first so the check
    // below can tell that picking a file leaves the mode alone.
    click("ethernet");
    chosenFile_ = folder() + "/data/rec.bin";
    // The chooser also moves the working directory away. The dialog must move it back, as the
    // check on currentPath demands.
    chooserMovesTo_ = QDir::tempPath();
    clickButton("openFile");
    EXPECT_EQ(chooserInitial_, "old.bin");
    EXPECT_EQ(child<QLineEdit>("dataFile")->text(), "data/rec.bin");
    EXPECT_TRUE(checked("ethernet")) << "picking a file does not change the mode";
    // canonicalPath resolves symbolic links, which a temporary folder's path may contain;
    // currentPath would otherwise differ in spelling only.
    EXPECT_EQ(QDir::currentPath(), QDir(folder()).canonicalPath());

    // An empty path is what a cancelled chooser returns: the box keeps its earlier text and the
    // directory stays the game folder.
    chosenFile_.clear();
    clickButton("openFile");
    EXPECT_EQ(child<QLineEdit>("dataFile")->text(), "data/rec.bin");
    EXPECT_EQ(QDir::currentPath(), QDir(folder()).canonicalPath());
}

// Focus must land inside the page being shown, both on opening and after each change, so that keys
// reach a visible control.
TEST_F(DialogTest, TabChangeFocusesThePage)
{
    open();
    QTabWidget* tabs = child<QTabWidget>("tabs");
    EXPECT_TRUE(tabs->widget(0)->isAncestorOf(QApplication::focusWidget()));
    showTab(3);
    EXPECT_TRUE(tabs->widget(3)->isAncestorOf(QApplication::focusWidget()));
    EXPECT_FALSE(tabs->widget(0)->isVisible());
}

// A tab index and the object name of a control on that tab. The name is also used as the test's
// suffix, so it may hold only letters, digits and underscores.
struct FocusCase {
    int tab;
    const char* control;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FocusCase. Without it the parameter would be printed as raw bytes, including a pointer.
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.control; }

class EnterKeyTest : public DialogFixture, public ::testing::WithParamInterface<FocusCase> {};

// Enter anywhere saves and quits: the default button takes it.
TEST_P(EnterKeyTest, SavesAndQuits)
{
    writeCfg("sound = off\n");
    open();
    showTab(GetParam().tab);
    QWidget* w = child<QWidget>(GetParam().control);
    ASSERT_TRUE(w);
    w->setFocus();
    // The control gets the key first. If it leaves the key unhandled, the event climbs to the
    // dialog, which presses its default button; a control that swallowed Return would break the
    // test.
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_EQ(readCfg(), dialog_->fileText());
    // sound = off is not the default, so finding it shows that the loaded values were saved.
    EXPECT_NE(readCfg().find("sound = off\n"), std::string::npos);
}

// The cases mix kinds of control that treat keys differently, such as line edits, a list and a
// slider. Test names come from the control, so each control may appear once only.
INSTANTIATE_TEST_SUITE_P(FocusIn, EnterKeyTest,
                         ::testing::Values(FocusCase{3, "hostname"}, FocusCase{3, "port"}, FocusCase{0, "windowSizes"},
                                           FocusCase{1, "wakes"}, FocusCase{2, "sound"}, FocusCase{1, "fpsLimit"},
                                           FocusCase{0, "direct3D8"}),
                         [](const auto& info) { return std::string(info.param.control); });

TEST_F(DialogTest, EscapeCancelAndCloseBoxCloseWithoutWriting)
{
    // A save would drop the comment and the unknown key, so an unwanted write shows up however the
    // dialog was closed.
    const std::string old = "fpslimit = 33\n# the therapist's own notes\nfoo = bar\n";
    for (const char* how : {"escape", "cancel", "close box"}) {
        writeCfg(old);
        open();
        showTab(1);
        click("fsaa");
        // The comparison goes through std::string because how is a char pointer, and == on two
        // pointers would compare addresses.
        if (how == std::string("escape")) QTest::keyClick(child<QWidget>("fsaa"), Qt::Key_Escape);
        else if (how == std::string("cancel")) clickButton("cancel");
        else dialog_->close();
        EXPECT_FALSE(dialog_->isVisible()) << how;
        EXPECT_EQ(dialog_->result(), QDialog::Rejected) << how;
        EXPECT_EQ(readCfg(), old) << how;
    }
}

// Every page is reset, not just the visible one: the lap time and the mode on other tabs change
// too. The file stays as it was until a save, so cancelling afterwards undoes the defaults.
TEST_F(DialogTest, LoadDefaultsStaysOnTheTabAndWritesNothing)
{
    const std::string old = "quality = high\nfsaa = on\nfpslimit = 20\ncomm_port = 3\nround_duration = 200\n";
    writeCfg(old);
    open();
    showTab(1);
    clickButton("loadDefaults");
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(child<QTabWidget>("tabs")->currentIndex(), 1);
    EXPECT_EQ(child<QComboBox>("quality")->currentText(), "Medium");
    EXPECT_FALSE(checked("fsaa"));
    EXPECT_EQ(child<QLabel>("fpsValue")->text(), "40 FPS");
    EXPECT_EQ(child<QLabel>("lapValue")->text(), "120 secs.");
    EXPECT_TRUE(checked("ethernet"));
    EXPECT_EQ(readCfg(), old);

    clickButton("cancel");
    EXPECT_EQ(readCfg(), old);
}

// No value from the old file may survive, including the host name and the unknown key, so the
// result equals the default text byte for byte.
TEST_F(DialogTest, LoadDefaultsThenSaveWritesTheSixteenLines)
{
    writeCfg("render_system = opengl\ndisplay = full-secondary\nquality = low\nhostname = pc7\nport = 1\n"
             "legacy_compat = on\nsound = off\nextra = kept?\n");
    open();
    showTab(2);
    clickButton("loadDefaults");
    clickButton("saveAndQuit");
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(readCfg(), kDefaultFile);
}

// The content is a std::string because the noise case contains zero bytes, at which a C string
// would end. The mode is given to chmod after writing.
struct BadFileCase {
    const char* name;
    std::string content;
    mode_t mode;
};

// Prints only the name, so a failure does not dump the 4096 bytes of the noise case.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

std::string binaryNoise()
{
    // Every byte value but "=", so no line can set a key.
    std::string bytes;
    // 7919 is odd, so each run of 256 steps meets every byte value once: i = 0 gives 13, i = 1
    // gives 252, and 4096 steps go round 16 times.
    for (int i = 0; i < 4096; ++i) {
        const char c = static_cast<char>((i * 7919 + 13) % 256);
        bytes += c == '=' ? '\0' : c;
    }
    return bytes;
}

class BadFileTest : public DialogFixture, public ::testing::WithParamInterface<BadFileCase> {};

// A folder without a usable game.cfg opens on the defaults.
TEST_P(BadFileTest, OpensOnDefaults)
{
    // Only the case with mode 0 depends on permissions. Root reads such a file anyway, so the test
    // needs a way to act as another user.
    if (GetParam().mode == 0 && !AsOrdinaryUser::possible()) GTEST_SKIP() << "root cannot be kept out of a file here";
    writeCfg(GetParam().content);
    chmod((folder() + "/game.cfg").toLocal8Bit().constData(), GetParam().mode);
    {
        // The block limits the change of user to the opening, which is when game.cfg is read.
        AsOrdinaryUser user;
        open();
    }
    EXPECT_EQ(dialog_->fileText(), kDefaultFile);
}

// The corrupt case spoils each line in its own way: a letter O in a number, words in the wrong
// case, text after a number, a negative value, a number where a name belongs, and lines with no
// key. Each must fall back by itself to its default.
INSTANTIATE_TEST_SUITE_P(
    GameCfg, BadFileTest,
    ::testing::Values(
        BadFileCase{"corrupt",
                    "render_system\ndisplay full-primary\nfpslimit = 4O\nquality = High\nwater = 2\nsound = Yes\n"
                    "port = 55 10\ncomm_port = COM3\nround_duration = -30\nwindow_width = 1024px\n=\n==\n",
                    0644},
        BadFileCase{"binary", binaryNoise(), 0644}, BadFileCase{"empty", "", 0644},
        BadFileCase{"unreadable", "quality = low\nfpslimit = 20\n", 0000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, FolderThatIsADirectoryNamedGameCfgOpensOnDefaults)
{
    ASSERT_TRUE(QDir(folder()).mkdir("game.cfg"));
    open();
    EXPECT_EQ(dialog_->fileText(), kDefaultFile);
    clickButton("saveAndQuit");
    EXPECT_TRUE(dialog_->isVisible());
    // ASSERT stops the test here if no message came; messages_[0] below would read past the end of
    // an empty list.
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].contains(std::strerror(EISDIR))) << messages_[0].toStdString();
    EXPECT_TRUE(QFileInfo(folder() + "/game.cfg").isDir());
}

// The installed game folder belongs to root and the user may not write its game.cfg.
TEST_F(DialogTest, UnwritableGameCfgSaysWhyAndStaysOpen)
{
    if (!AsOrdinaryUser::possible()) GTEST_SKIP() << "root cannot be kept out of a folder here";
    const std::string old = "quality = low\nhostname = pc7\n";
    writeCfg(old);
    open();
    click("openGL");
    // Without write permission on the folder, nothing can be created or renamed in it. The dialog
    // is already open, so only the save meets this.
    chmod(folder().toLocal8Bit().constData(), 0555);
    {
        AsOrdinaryUser user;
        clickButton("saveAndQuit");
        EXPECT_TRUE(dialog_->isVisible());
        ASSERT_EQ(messages_.size(), 1);
        EXPECT_TRUE(messages_[0].contains("could not be written")) << messages_[0].toStdString();
        EXPECT_TRUE(messages_[0].contains(std::strerror(EACCES))) << messages_[0].toStdString();
        // Quitting now is not a success.
        clickButton("cancel");
    }
    // Write permission comes back, or a user other than root could not remove the folder's
    // contents.
    chmod(folder().toLocal8Bit().constData(), 0755);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_NE(dialog_->exitCode(), 0);
    EXPECT_EQ(readCfg(), old);
    // Hidden files are listed too, so a temporary file left by the failed save would be noticed.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"game.cfg"});
}

// The exit code tells how the last attempt ended: a successful save in the same dialog clears the
// earlier failure, and it adds no second message.
TEST_F(DialogTest, SaveAfterAFailedOneEndsWell)
{
    if (!AsOrdinaryUser::possible()) GTEST_SKIP() << "root cannot be kept out of a folder here";
    writeCfg("quality = low\n");
    chmod((folder() + "/game.cfg").toLocal8Bit().constData(), 0444);
    open();
    {
        AsOrdinaryUser user;
        clickButton("saveAndQuit");
    }
    ASSERT_TRUE(dialog_->isVisible());
    chmod((folder() + "/game.cfg").toLocal8Bit().constData(), 0644);
    clickButton("saveAndQuit");
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->exitCode(), 0);
    EXPECT_EQ(readCfg(), dialog_->fileText());
    EXPECT_EQ(messages_.size(), 1);
}

TEST_F(DialogTest, ReadOnlyFileIsLeftAsItIs)
{
    if (!AsOrdinaryUser::possible()) GTEST_SKIP() << "root cannot be kept out of a file here";
    const std::string old = "quality = low\n";
    writeCfg(old);
    open();
    // Everyone may now create and rename files in the folder, so the file's own missing write bit
    // is the only thing that can stop the save.
    chmod(folder().toLocal8Bit().constData(), 0777);
    chmod((folder() + "/game.cfg").toLocal8Bit().constData(), 0444);
    {
        AsOrdinaryUser user;
        EXPECT_FALSE(dialog_->Save());
    }
    chmod(folder().toLocal8Bit().constData(), 0755);
    EXPECT_EQ(readCfg(), old);
    EXPECT_EQ(messages_.size(), 1);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"game.cfg"});
}

// A file last saved by an editor that writes a byte-order mark: its first
// line counts, and a save keeps it (without the mark).
TEST_F(DialogTest, AByteOrderMarkedFileKeepsItsFirstLine)
{
    // The literal is split because a hex escape takes every hex digit that follows: the f of
    // fpslimit would become part of the last byte.
    writeCfg("\xEF\xBB\xBF" "fpslimit = 20\r\nquality = low\r\n");
    open();
    clickButton("saveAndQuit");
    EXPECT_FALSE(dialog_->isVisible());
    const std::string text = readCfg();
    EXPECT_NE(text.find("fpslimit = 20\n"), std::string::npos) << text;
    EXPECT_NE(text.find("quality = low\n"), std::string::npos) << text;
    // rfind with position 0 looks only at the start of the text, and returns 0 only if the mark is
    // there.
    EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u) << text;
}

// Root may write any file, but a file without write bits is one its owner
// made read-only: the save is refused as it is for the owner, whoever saves.
TEST_F(DialogTest, AReadOnlyFileIsLeftAsItIsAlsoForRoot)
{
    for (const mode_t mode : {0444, 0400, 0440}) {
        // The trace prints the mode in decimal, so 0444 appears as 292.
        SCOPED_TRACE(mode);
        const std::string old = "quality = low\nfpslimit = 20\n";
        const std::string path = (folder() + "/game.cfg").toStdString();
        writeCfg(old);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        // The fixture's list lasts through the loop; without clearing it the count would be 2 on
        // the second pass.
        messages_.clear();
        open();
        click("openGL");
        clickButton("saveAndQuit");
        EXPECT_TRUE(dialog_->isVisible());
        ASSERT_EQ(messages_.size(), 1);
        EXPECT_TRUE(messages_[0].contains("could not be written")) << messages_[0].toStdString();
        EXPECT_TRUE(messages_[0].contains(std::strerror(EACCES))) << messages_[0].toStdString();
        clickButton("cancel");
        EXPECT_NE(dialog_->exitCode(), 0);
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        // The same inode means the file was not swapped for a new one under its name.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, mode);
        // The write bit returns so that the next pass can write its own file even when the tests
        // do not run as root.
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        EXPECT_EQ(readCfg(), old);
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"game.cfg"});
    }
}

TEST_F(DialogTest, SaveReplacesTheFileWhole)
{
    // The old file is far longer than the new one. A save that overwrote it without shortening it
    // would leave a tail of # signs after the 16 lines.
    writeCfg(std::string(10000, '#') + "\nquality = high\n");
    open();
    EXPECT_TRUE(dialog_->Save());
    const std::string text = readCfg();
    EXPECT_EQ(text, dialog_->fileText());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16);
    EXPECT_NE(text.find("quality = high\n"), std::string::npos);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"game.cfg"});
}

// In game.cfg a # starts a comment, so the path would be read back as far as "take" only. It is
// refused when picked, and the box keeps the old path, which can still be saved.
TEST_F(DialogTest, PlaybackPathWithACommentSignIsRefused)
{
    writeCfg("hovex_datafile = old.bin\n");
    open();
    showTab(3);
    chosenFile_ = folder() + "/take#2/rec.bin";
    clickButton("openFile");
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].contains("\"#\"")) << messages_[0].toStdString();
    EXPECT_TRUE(messages_[0].contains("comment")) << messages_[0].toStdString();
    EXPECT_EQ(child<QLineEdit>("dataFile")->text(), "old.bin");
    clickButton("saveAndQuit");
    EXPECT_NE(readCfg().find("hovex_datafile = old.bin\n"), std::string::npos);
}

TEST_F(DialogTest, UnpluggedPortStaysListedSelectedAndSaved)
{
    ports_ = {1, 3};
    writeCfg("comm_port = 5\nhostname = pc7\n");
    open();
    showTab(3);
    EXPECT_TRUE(checked("commPort"));
    // COM1 and COM3 are present and COM5 is added in number order, which gives three entries with
    // the configured one last.
    QComboBox* list = child<QComboBox>("serialPorts");
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_TRUE(list->currentText().startsWith("COM5 ")) << list->currentText().toStdString();
    EXPECT_TRUE(list->currentText().contains("not present")) << list->currentText().toStdString();
    clickButton("saveAndQuit");
    EXPECT_FALSE(dialog_->isVisible());
    const std::string text = readCfg();
    EXPECT_NE(text.find("comm_port = 5\n"), std::string::npos) << text;
    // The serial mode writes comm_port in place of the host and its port, so the host name from
    // the old file is gone.
    EXPECT_EQ(text.find("hostname"), std::string::npos) << text;
}

TEST_F(DialogTest, SerialModeWithoutAnyPortIsRefused)
{
    ports_ = {};
    const std::string old = "hostname = pc7\nport = 6000\n";
    writeCfg(old);
    open();
    showTab(3);
    click("commPort");
    // Leaving the tab first shows that the refusal brings the user back to the page that needs
    // attention.
    showTab(0);
    clickButton("saveAndQuit");
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(child<QTabWidget>("tabs")->currentIndex(), 3);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].contains("serial port")) << messages_[0].toStdString();
    EXPECT_EQ(readCfg(), old);
    EXPECT_EQ(dialog_->exitCode(), 0) << "nothing failed: the user was told and chose";

    // The same dialog saves once the mode is changed, and the host and port loaded at the start
    // are still in their boxes.
    click("ethernet");
    clickButton("saveAndQuit");
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_NE(readCfg().find("hostname = pc7\nport = 6000\n"), std::string::npos);
}

// There is no Direct3D here: the captions say what each file value selects.
TEST_F(DialogTest, RendererCaptionsSayWhatTheyChooseOnThisPlatform)
{
    const struct {
        const char* control;
        const char* caption;
        const char* line;
    } cases[] = {
        {"openGL", "OpenGL", "render_system = opengl\n"},
        {"direct3D8", "Software", "render_system = direct3d8\n"},
        {"direct3D9", "Automatic", "render_system = direct3d9\n"},
    };
    open();
    for (const auto& c : cases) {
        EXPECT_EQ(child<QAbstractButton>(c.control)->text(), c.caption);
        click(c.control);
        // The renderer is the first line of the file, so comparing the start of the text is
        // enough.
        EXPECT_EQ(dialog_->fileText().substr(0, std::strlen(c.line)), c.line);
    }
    const QString note = child<QLabel>("rendererNote")->text();
    EXPECT_TRUE(note.contains("Automatic") && note.contains("OpenGL") && note.contains("software")) << note.toStdString();
}

// What the game reads back is what the box shows, and saving again changes nothing.
TEST_F(DialogTest, HostNameSavesAsTheGameReadsIt)
{
    // 125 letters, a blank and an x make 127 characters. Cut to the limit of 126 the name ends in
    // the blank, which is trimmed, leaving 125.
    const std::string long127 = std::string(125, 'h') + " x";
    int n = 0;
    for (const std::string& typed : {long127, std::string("  pc7.example  ")}) {
        // Each pass gets its own folder, game0 and game1, so the second name does not start from
        // the file saved for the first.
        const QString game = folder() + QString("/game%1").arg(n++);
        ASSERT_TRUE(QDir().mkdir(game));
        useFolder(game);
        open();
        showTab(3);
        QLineEdit* host = child<QLineEdit>("hostname");
        host->clear();
        QTest::keyClicks(host, QString::fromStdString(typed));
        clickButton("saveAndQuit");
        const std::string first = readCfg();
        // The saved text goes through the settings parser and the key itself, so the comparison
        // covers trimming as well as writing.
        SettingsFile gameReads;
        gameReads.parse(first);
        EXPECT_EQ(QString::fromStdString(keys::hostname.read(gameReads)), host->text().trimmed()) << typed;

        open();
        clickButton("saveAndQuit");
        EXPECT_EQ(readCfg(), first) << typed;
    }
}

} // namespace
} // namespace kelvane
