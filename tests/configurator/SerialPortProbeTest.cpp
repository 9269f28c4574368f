// Which COM names the Hovex page lists: only devices that are there.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "configurator/SerialPortProbe.h"

namespace kelvane {
namespace {

class TempDir {
public:
    TempDir()
    {
        // mkdtemp() writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/kelvane-probe-XXXXXX";
        path_ = mkdtemp(name);
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(SerialPortProbe, OnlyCharacterDevicesCount)
{
    TempDir dir;
    const std::string plain = dir.path() + "/ttyS3";
    std::ofstream(plain) << "not a device";
    EXPECT_FALSE(serialDeviceExists(plain));
    EXPECT_FALSE(serialDeviceExists(dir.path() + "/missing"));
    EXPECT_FALSE(serialDeviceExists(""));
    EXPECT_FALSE(serialDeviceExists(dir.path()));

    int master = -1, slave = -1;
    char ptyName[256];
    // The slave side of a pseudo-terminal is a character device, which gives a positive case
    // without serial hardware. Both descriptors stay open until the checks are done, because the
    // device name goes away with the terminal.
    ASSERT_EQ(openpty(&master, &slave, ptyName, nullptr, nullptr), 0);
    EXPECT_TRUE(serialDeviceExists(ptyName));
    // Through a link, as a by-id name would be.
    const std::string link = dir.path() + "/by-id";
    ASSERT_EQ(symlink(ptyName, link.c_str()), 0);
    EXPECT_TRUE(serialDeviceExists(link));
    close(slave);
    close(master);
}

TEST(SerialPortProbe, OnBoardPortWithoutUartIsAbsent)
{
    struct stat st {};
    // The positive check below needs a real character device of this name; only the type entry is
    // faked, through the second argument.
    if (stat("/dev/ttyS0", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/ttyS0 here";
    TempDir sys;
    mkdir((sys.path() + "/ttyS0").c_str(), 0755);
    std::ofstream(sys.path() + "/ttyS0/type") << "0\n";
    EXPECT_FALSE(serialDeviceExists("/dev/ttyS0", sys.path()));
    // Opening the stream again truncates the file, so it now holds 4 alone. Type 0 counts as
    // absent, 4 as present, and a folder without the entry as absent again.
    std::ofstream(sys.path() + "/ttyS0/type") << "4\n";
    EXPECT_TRUE(serialDeviceExists("/dev/ttyS0", sys.path()));
    EXPECT_FALSE(serialDeviceExists("/dev/ttyS0", sys.path() + "/nothing"));
}

TEST(SerialPortProbe, ComNumberGoesThroughTheGamesMapping)
{
    int master = -1, slave = -1;
    char ptyName[256];
    ASSERT_EQ(openpty(&master, &slave, ptyName, nullptr, nullptr), 0);
    // The variable carries the port number in its name, so port 7 leads to the pseudo-terminal.
    setenv("KELVANE_COM7", ptyName, 1);
    EXPECT_TRUE(serialPortExists(7));
    setenv("KELVANE_COM7", "/nonexistent/tty", 1);
    EXPECT_FALSE(serialPortExists(7));
    // The environment belongs to the whole process, so the variable would otherwise reach later
    // tests.
    unsetenv("KELVANE_COM7");
    EXPECT_FALSE(serialPortExists(33));
    close(slave);
    close(master);
}

} // namespace
} // namespace kelvane
