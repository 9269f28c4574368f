// Saving game.cfg where saving is hard: a full disk, a folder the user may
// not write, a file that belongs to someone else, a linked file.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include <QFile>

#include "DialogFixture.h"

namespace kelvane {
namespace {

using SaveTest = DialogFixture;

// A tmpfs of a few pages mounted for one test.
class SmallFilesystem {
public:
    explicit SmallFilesystem(const QString& path) : path_(path.toStdString())
    {
        mkdir(path_.c_str(), 0755);
        if (geteuid() != 0) {
            error_ = "not root";
            return;
        }
        // The size of 64k is sixteen pages of 4096 bytes, so fill() has little to write. A refused
        // mount is kept in error_ instead of failing here, because the test turns it into a skip
        // that shows the reason.
        mounted_ = mount("kelvane-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    ~SmallFilesystem()
    {
        // A lazy unmount works even while a file below the path is open, where a plain one would
        // fail with EBUSY.
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same path a second time.
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

    // Writes `name` until the filesystem has no byte left.
    void fill(const std::string& name) const
    {
        const int fd = ::open((path_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A failed assertion returns from fill() only; the calling test runs on, marked as failed.
        ASSERT_GE(fd, 0);
        const std::vector<char> block(4096, 'x');
        // A short write still counts as progress, so the loop goes on until write() gives 0 or an
        // error. The single bytes after it use up what was too small for a whole block.
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    }

private:
    std::string path_;
    bool mounted_ = false;
    std::string error_;
};

TEST_F(SaveTest, DiskFullKeepsTheOldFileAndTheDialogOpen)
{
    // The mount point is worked out before useFolder() moves folder() to it. The object has to
    // outlive both saves, since the files go away with the mount.
    SmallFilesystem fs(folder() + "/small");
    if (!fs.mounted()) GTEST_SKIP() << "cannot mount a small filesystem here: " << fs.error();
    useFolder(folder() + "/small");
    const std::string old = "quality = low\nhostname = pc7\nround_duration = 300\n";
    writeCfg(old);
    open();
    click("openGL");
    // Filling comes after the old file is written and the dialog is open, so it is the save that
    // meets the full disk.
    fs.fill("filler");

    clickButton("saveAndQuit");
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(readCfg(), old);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].contains("could not be written")) << messages_[0].toStdString();
    EXPECT_TRUE(messages_[0].contains(std::strerror(ENOSPC))) << messages_[0].toStdString();
    // Hidden files are listed too, so a half-written helper file left beside game.cfg would show
    // up here.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "game.cfg"}));
    clickButton("cancel");
    EXPECT_NE(dialog_->exitCode(), 0);

    // With room again the next save goes through.
    ASSERT_TRUE(QFile::remove(folder() + "/filler"));
    open();
    clickButton("saveAndQuit");
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->exitCode(), 0);
    EXPECT_EQ(readCfg(), dialog_->fileText());
}

struct OwnerCase {
    const char* name;
    mode_t folderMode;
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t fileMode;
    bool asOrdinaryUser; // else as root, as under sudo
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class KeepOwnerTest : public DialogFixture, public ::testing::WithParamInterface<OwnerCase> {};

// Whether the new text goes beside the old file or over it, the file stays
// the owner's, in the owner's group, with its mode.
TEST_P(KeepOwnerTest, SavesAndKeepsOwnerGroupAndMode)
{
    const OwnerCase& c = GetParam();
    if (geteuid() != 0 || !AsOrdinaryUser::possible()) GTEST_SKIP() << "needs root to hand files to other users";
    const std::string path = (folder() + "/game.cfg").toStdString();
    writeCfg("quality = low\n");
    ASSERT_EQ(chown(path.c_str(), c.fileOwner, c.fileGroup), 0);
    ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
    open();
    click("openGL");
    // Mode 0555 has no write bit, so an ordinary user can neither create nor rename a file in the
    // folder. It is set after the setup and put back before the checks.
    chmod(folder().toLocal8Bit().constData(), c.folderMode);
    bool saved = false;
    if (c.asOrdinaryUser) {
        AsOrdinaryUser user;
        saved = dialog_->Save();
    } else {
        saved = dialog_->Save();
    }
    chmod(folder().toLocal8Bit().constData(), 0755);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("\n").toStdString();
    EXPECT_EQ(readCfg(), dialog_->fileText());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.fileOwner);
    EXPECT_EQ(st.st_gid, c.fileGroup);
    // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
    EXPECT_EQ(st.st_mode & 07777, c.fileMode);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"game.cfg"});
}

// In the two 0555 folders the ordinary user can only write over the old file. With
// UsersFileSavedByRoot a new file would start out as root's and would have to be handed to 65534.
// In the 0777 folder a new file is possible, but an ordinary user cannot give it to uid 0, so the
// old one must be written over.
INSTANTIATE_TEST_SUITE_P(
    GameCfg, KeepOwnerTest,
    ::testing::Values(OwnerCase{"WritableFileInRootsFolder", 0555, 0, 0, 0666, true},
                      OwnerCase{"OwnFileInRootsFolder", 0555, 65534, 0, 0600, true},
                      OwnerCase{"UsersFileSavedByRoot", 0755, 65534, 65534, 0640, false},
                      OwnerCase{"GroupWritableFileOfAnother", 0777, 0, 0, 0664, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, LinkedGameCfgStaysALink)
{
    ASSERT_TRUE(QDir(folder()).mkdir("real"));
    std::ofstream(folder().toStdString() + "/real/game.cfg") << "quality = low\n";
    ASSERT_TRUE(QFile::link(folder() + "/real/game.cfg", folder() + "/game.cfg"));
    open();
    click("openGL");
    EXPECT_TRUE(dialog_->Save());
    // Renaming a new file onto game.cfg would put a plain file in place of the link, so the save
    // has to reach the link's target.
    EXPECT_TRUE(QFileInfo(folder() + "/game.cfg").isSymLink());
    EXPECT_EQ(readCfg(), dialog_->fileText());
    EXPECT_EQ(QDir(folder() + "/real").entryList(QDir::Files | QDir::Hidden), QStringList{"game.cfg"});
}

} // namespace
} // namespace kelvane
