#include "settings/SettingsPlace.h"
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvane;

namespace {

EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> vars)
{
    return [vars = std::move(vars)](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

std::string tempFolder(const std::string& name)
{
    const std::string dir = ::testing::TempDir() + "place_" + name + "_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    return dir;
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct XdgCase {
    const char* name;
    std::map<std::string, std::string> env;
    const char* settings;
    const char* log;
};

class ReadOnlyProgramFolder : public ::testing::TestWithParam<XdgCase> {};

// A program folder that cannot be written (here one that is not there at
// all, which is the same to the rule and needs no other user than root).
TEST_P(ReadOnlyProgramFolder, UsesTheUsersFolders)
{
    const XdgCase& c = GetParam();
    const SettingsPlace place = settingsPlace("/nonexistent/kelvane", fakeEnvironment(c.env));
    EXPECT_FALSE(place.inProgramFolder);
    EXPECT_EQ(place.settingsFile, c.settings);
    EXPECT_EQ(place.logFile, c.log);
    EXPECT_EQ(place.defaultsFile, "/nonexistent/kelvane/game.cfg");
}

INSTANTIATE_TEST_SUITE_P(
    Xdg, ReadOnlyProgramFolder,
    ::testing::Values(
        XdgCase{"Defaults", {{"HOME", "/home/ann"}}, "/home/ann/.config/kelvane/game.cfg",
                "/home/ann/.local/state/kelvane/log.txt"},
        XdgCase{"Variables",
                {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_STATE_HOME", "/st"}},
                "/cfg/kelvane/game.cfg", "/st/kelvane/log.txt"},
        // The standard says a relative value is to be ignored.
        XdgCase{"RelativeIgnored",
                {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", ""}},
                "/home/ann/.config/kelvane/game.cfg", "/home/ann/.local/state/kelvane/log.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsPlace, AWritableProgramFolderKeepsBothThereAsToday)
{
    const SettingsPlace place = settingsPlace(tempFolder("writable"), fakeEnvironment({{"HOME", "/home/ann"}}));
    EXPECT_TRUE(place.inProgramFolder);
    EXPECT_EQ(place.settingsFile, "game.cfg");
    EXPECT_EQ(place.logFile, "log.txt");
    EXPECT_EQ(place.defaultsFile, "");
}

TEST(SettingsPlace, MakesTheUsersFoldersAndSaysWhyWhenItCannot)
{
    const std::string home = tempFolder("home");
    SettingsPlace place = settingsPlace("/nonexistent", fakeEnvironment({{"HOME", home}}));
    std::string error;
    ASSERT_TRUE(makeSettingsFolders(place, error)) << error;
    struct stat info {};
    EXPECT_EQ(stat((home + "/.config/kelvane").c_str(), &info), 0);
    EXPECT_EQ(stat((home + "/.local/state/kelvane").c_str(), &info), 0);

    // A file where a folder should be.
    const std::string blocked = tempFolder("blocked");
    writeFile(blocked + "/kelvane", "");
    place = settingsPlace("/nonexistent", fakeEnvironment({{"HOME", home}, {"XDG_STATE_HOME", blocked}}));
    EXPECT_FALSE(makeSettingsFolders(place, error));
    EXPECT_NE(error.find(blocked + "/kelvane"), std::string::npos) << error;
}

// The program folder's game.cfg lies beneath the user's: a key the user's
// file sets wins, the others come from the defaults, and a last line
// without a line end does not run into the next file.
TEST(SettingsPlace, UsersGameCfgOverTheProgramFoldersDefaults)
{
    const std::string home = tempFolder("layer_home");
    const std::string program = tempFolder("layer_program");
    SettingsPlace place = settingsPlace("/nonexistent", fakeEnvironment({{"HOME", home}}));
    place.defaultsFile = program + "/game.cfg";
    std::string error;
    ASSERT_TRUE(makeSettingsFolders(place, error));
    writeFile(place.defaultsFile, "port = 6000\nhostname = lab-host\nsound = no");
    writeFile(place.settingsFile, "port = 7000\n");

    const SettingsFile::Reader read = placeReader(SettingsFile::diskReader(), place);
    std::string text;
    ASSERT_TRUE(read(keys::kGameCfg, text));
    SettingsFile cfg;
    cfg.parse(text);
    EXPECT_EQ(cfg.getUnsigned("port", 0), 7000u);
    EXPECT_EQ(cfg.getString("hostname", ""), "lab-host");
    EXPECT_FALSE(cfg.getBool("sound", true));
    EXPECT_FALSE(cfg.has("soundport"));

    // Either file alone is enough; neither is "cannot be opened".
    std::remove(place.settingsFile.c_str());
    text.clear();
    ASSERT_TRUE(read(keys::kGameCfg, text));
    std::remove(place.defaultsFile.c_str());
    text.clear();
    EXPECT_FALSE(read(keys::kGameCfg, text));

    // Other files (course settings) are read as they are named.
    writeFile(program + "/level.cfg", "terrain = x.irr\n");
    text.clear();
    ASSERT_TRUE(read(program + "/level.cfg", text));
    EXPECT_EQ(text, "terrain = x.irr\n");
}

} // namespace
