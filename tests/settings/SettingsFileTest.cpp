/*
 * Exercises the settings reader from raw bytes up to finished values: how a line splits into key
 * and value, how getters turn text into numbers, flags and choices, and how the key table and
 * quality presets fill in what a file leaves out. Text mostly enters through parsed() and comes
 * back through a getter whose fallback differs from the expected value, so a failed read shows up.
 * Table-driven tests stream the offending text into the failure message. The last two tests touch
 * the world outside the process's own data, an environment variable and a temporary file, and each
 * tidies up after itself.
 */
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace kelvane;
using namespace std::string_literals;

namespace {

// Builds a new SettingsFile on every call, so no key leaks from one case into the next.
SettingsFile parsed(const std::string& text)
{
    SettingsFile f;
    f.parse(text);
    return f;
}

// An expected value of "" is not the same as nullopt: "hostname =" must leave the key present with
// empty text, while "port 9" must leave no key at all.
struct LineCase {
    const char* name;
    std::string text;  // held whole, NUL bytes included
    std::string key;
    std::optional<std::string> expected;  // nullopt: key absent
};

class SettingsSyntax : public ::testing::TestWithParam<LineCase> {};

TEST_P(SettingsSyntax, ReadsValue)
{
    const LineCase& c = GetParam();
    SettingsFile f = parsed(c.text);
    if (c.expected) {
        // Stops here if the key is absent, since getString would then only hand back the fallback
        // and hide the cause.
        ASSERT_TRUE(f.has(c.key));
        EXPECT_EQ(f.getString(c.key, "<fallback>"), *c.expected);
    } else {
        EXPECT_FALSE(f.has(c.key));
    }
}

// The line splits at its first equals sign and only the outer blanks go, so "hostname =  a = b  c
// " gives "a = b  c" with both inner blanks kept. Texts holding a NUL need the s suffix, as a
// plain literal would be cut at the NUL. The byte-order mark before fpslimit is a separate literal
// because the f would otherwise be read as another digit of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsSyntax,
    ::testing::Values(
        LineCase{"LoneLf", "a = 1\nport = 7\n", "port", "7"},
        LineCase{"CrLf", "a = 1\r\nport = 7\r\n", "port", "7"},
        LineCase{"LoneCr", "a = 1\rport = 7\r", "port", "7"},
        LineCase{"LastLineWithoutEnd", "a = 1\nport = 7", "port", "7"},
        LineCase{"TwoEquals", "hostname =  a = b  c \n", "hostname", "a = b  c"},
        LineCase{"CommentLine", "# port = 9\n", "port", std::nullopt},
        LineCase{"TrailingComment", "window_width = 1024 # wide\n", "window_width", "1024"},
        LineCase{"NoEquals", "port 9\n", "port", std::nullopt},
        LineCase{"EmptyValue", "hostname =\n", "hostname", ""},
        LineCase{"TabsTrimmed", "\tport\t=\t12\t\n", "port", "12"},
        LineCase{"LaterLineWins", "port = 1\nport = 2\n", "port", "2"},
        LineCase{"KeysAreCaseSensitive", "Port = 1\n", "port", std::nullopt},
        // Bytes are bytes: a NUL neither ends the text nor the value.
        LineCase{"BinaryNoise", "\x01\x02=\xff\x00q"s, "\x01\x02", "\xff\x00q"s},
        LineCase{"NulInsideAValue", "hostname = a\0b \nport\0 = 7"s, "hostname", "a\0b"s},
        // Editors that write UTF-8 may put a byte-order mark first.
        LineCase{"ByteOrderMarkBeforeTheFirstKey", "\xEF\xBB\xBF" "fpslimit = 20\r\n", "fpslimit", "20"},
        LineCase{"ByteOrderMarkBeforeAComment", "\xEF\xBB\xBF# Kelvane\nport = 7\n", "port", "7"},
        LineCase{"OnlyALeadingMarkIsSkipped", "a = 1\n\xEF\xBB\xBFport = 7\n", "port", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole text must be a number that fits 32 bits: 4294967295 passes, while one more gives the
// fallback 40 instead of wrapping to 0. The twenty nines would overflow 64 bits too. The getter
// sets no limits of its own, so 200 comes back as it is; limits belong to the key, see
// ReaderBounds.
TEST(SettingsGetters, UnsignedAcceptsOnlyDigits)
{
    const std::map<std::string, std::uint32_t> cases = {
        {"25", 25}, {"200", 200}, {"30fps", 40}, {"-5", 40}, {"", 40},
        {"3 0", 40}, {"+5", 40}, {"4294967295", 4294967295u}, {"4294967296", 40},
        {"99999999999999999999", 40}};
    for (const auto& [text, expected] : cases) {
        SettingsFile f = parsed("fpslimit=" + text);
        EXPECT_EQ(f.getUnsigned("fpslimit", 40), expected) << text;
    }
}

TEST(SettingsGetters, BoolWordsAreExact)
{
    // The first two loops pass the opposite of the expected answer as fallback, so a word that is
    // not recognised fails the test.
    for (const char* w : {"y", "yes", "t", "true", "enable", "on", "1"})
        EXPECT_TRUE(parsed(std::string("sound=") + w).getBool("sound", false)) << w;
    for (const char* w : {"n", "no", "f", "false", "disable", "off", "0"})
        EXPECT_FALSE(parsed(std::string("sound=") + w).getBool("sound", true)) << w;
    for (const char* w : {"Yes", "ON", "", "2", "yes please"})
        EXPECT_TRUE(parsed(std::string("sound=") + w).getBool("sound", true)) << w;
}

TEST(SettingsGetters, ChoiceIsCaseSensitiveWithFreeFallback)
{
    EXPECT_EQ(keys::quality.read(parsed("quality=High"), 1), 1);
    EXPECT_EQ(keys::quality.read(parsed("quality=high"), 1), 2);
    // The fallback is handed back unchecked: 7 need not be the number of a known word.
    EXPECT_EQ(keys::quality.read(parsed("quality="), 7), 7);
    EXPECT_EQ(keys::water.read(parsed("water=reflectall"), 0), 3);
}

TEST(SettingsStore, SetTrimsAndClearEmpties)
{
    SettingsFile f = parsed("port = 1\n");
    f.set("  hostname ", " box ");
    EXPECT_EQ(f.getString("hostname", ""), "box");
    // Clearing drops parsed keys as well as set ones, so port falls back to 5510 and not to the 1
    // read earlier.
    f.clear();
    EXPECT_EQ(f.getUnsigned("port", 5510), 5510u);
}

TEST(SettingsStore, ReadsOnceThroughReaderAndKeepsMissingFilesEmpty)
{
    // Counts failed reads too: one for present.cfg and one for missing.cfg make the 2 expected
    // below. The lambda holds this by reference.
    int reads = 0;
    const SettingsFile::Reader reader = [&](const std::string& name, std::string& text) {
        ++reads;
        if (name != "present.cfg") return false;
        text = "port = 42\n";
        return true;
    };
    SettingsFile present("present.cfg", reader);
    EXPECT_EQ(present.getUnsigned("port", 0), 42u);
    EXPECT_EQ(present.getUnsigned("port", 0), 42u);
    const SettingsFile missing("missing.cfg", reader);
    EXPECT_EQ(missing.getUnsigned("port", 5510), 5510u);
    EXPECT_EQ(reads, 2);
    // A value set after loading replaces the one read, 42, in memory and must not cause another
    // read.
    present.set("port", "43");
    EXPECT_EQ(present.getUnsigned("port", 0), 43u);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(SettingsFile("present.cfg", nullptr).getUnsigned("port", 5510), 5510u);
}

// Calls read() without a fallback, so each value here is the key's own default; changing a default
// in the table means changing it here.
TEST(SettingsKeysTable, DefaultsOfAnEmptyFile)
{
    SettingsFile empty;
    EXPECT_EQ(keys::renderSystem.read(empty), "direct3d9");
    EXPECT_EQ(keys::display.read(empty), "full-secondary");
    EXPECT_EQ(keys::windowWidth.read(empty), 800u);
    EXPECT_EQ(keys::windowHeight.read(empty), 600u);
    EXPECT_TRUE(keys::sound.read(empty));
    EXPECT_FALSE(keys::fsaa.read(empty));
    EXPECT_EQ(keys::fpsLimit.read(empty), 40u);
    EXPECT_EQ(keys::roundDuration.read(empty), 120u);
    EXPECT_EQ(keys::hostname.read(empty), "localhost");
    EXPECT_EQ(keys::port.read(empty), 5510u);
    EXPECT_EQ(keys::commPort.read(empty), 0u);
    EXPECT_EQ(keys::eegSource.read(empty), "hovex");
    EXPECT_EQ(keys::terrain.read(empty), "level0.irr");
}

// Keys treat values out of range in two ways. A window size that is too small is dropped for the
// default, so width 320 gives 800 and not 640. The frame limit and round duration move to the
// nearest bound: 5 becomes 10, 200 becomes 60, and 6000 becomes 600.
TEST(SettingsKeysTable, ReaderBounds)
{
    struct Case { const UnsignedKey& key; const char* value; std::uint32_t expected; };
    const Case cases[] = {
        {keys::windowWidth, "320", 800}, {keys::windowWidth, "1024", 1024},
        {keys::windowWidth, "640", 640}, {keys::windowHeight, "479", 600},
        {keys::fpsLimit, "100", 60}, {keys::fpsLimit, "5", 10}, {keys::fpsLimit, "7", 10},
        {keys::fpsLimit, "200", 60}, {keys::fpsLimit, "25", 25},
        {keys::roundDuration, "10", 60}, {keys::roundDuration, "6000", 600},
    };
    for (const Case& c : cases) {
        SettingsFile f = parsed(std::string(c.key.name) + "=" + c.value);
        EXPECT_EQ(c.key.read(f), c.expected) << c.key.name << "=" << c.value;
    }
}

// The quality word first sets water and foliage, then the single keys override them: low gives 0
// and 0, and water=reflectall with foliage=all turns that into 3 and 2. A word that is not known,
// such as murky or maybe, leaves the preset's value standing, and an unknown quality counts as
// medium.
TEST(GraphicsQualityPresets, PresetsThenOverrides)
{
    struct Case { const char* text; int quality, water, foliage; bool wakes, fsaa; };
    const Case cases[] = {
        {"", 1, 2, 1, true, false},
        {"quality=low", 0, 0, 0, true, false},
        {"quality=high", 2, 2, 2, true, false},
        {"quality=High", 1, 2, 1, true, false},
        {"quality=low\nwater=reflectall\nfoliage=all\nwakes=off\nfsaa=yes", 0, 3, 2, false, true},
        {"quality=high\nwater=murky\nwakes=maybe", 2, 2, 2, true, false},
    };
    for (const Case& c : cases) {
        GraphicsQuality q = readGraphicsQuality(parsed(c.text));
        EXPECT_EQ(q.quality, c.quality) << c.text;
        EXPECT_EQ(q.water, c.water) << c.text;
        EXPECT_EQ(q.foliage, c.foliage) << c.text;
        EXPECT_EQ(q.wakes, c.wakes) << c.text;
        EXPECT_EQ(q.fsaa, c.fsaa) << c.text;
    }
}

TEST(GraphicsQualityPresets, HighKeepsTheFullPictureTheOthersTheCheaperBuffers)
{
    // The image halves with each level, 512, 256, 128, but the wake divisor only sets high apart
    // from the other two.
    struct Case { const char* text; int wakeDivisor, waterImage; };
    const Case cases[] = {
        {"quality=high", 1, 512},
        {"quality=medium", 2, 256},
        {"", 2, 256},
        {"quality=low", 2, 128},
        // The buffers follow the level, not the water or wake keys.
        {"quality=low\nwater=reflectall", 2, 128},
        {"quality=high\nwater=noreflect\nwakes=off", 1, 512},
    };
    for (const Case& c : cases) {
        GraphicsQuality q = readGraphicsQuality(parsed(c.text));
        EXPECT_EQ(q.wakeDivisor, c.wakeDivisor) << c.text;
        EXPECT_EQ(q.waterImageSize, c.waterImage) << c.text;
    }
}

} // namespace

#include "settings/ComPorts.h"
#include <cstdlib>

TEST(ComPorts, MapsNumbersToDevicesAndHonoursTheEnvironment)
{
    using kelvane::comPortDevicePath;
    EXPECT_EQ(comPortDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(comPortDevicePath(16), "/dev/ttyS15");
    // Numbering starts again at 0 for each kind of device; 0 and 33 lie just outside the built-in
    // range and give an empty path.
    EXPECT_EQ(comPortDevicePath(17), "/dev/ttyUSB0");
    EXPECT_EQ(comPortDevicePath(32), "/dev/ttyACM7");
    EXPECT_EQ(comPortDevicePath(0), "");
    EXPECT_EQ(comPortDevicePath(33), "");
    // The variable is visible to the whole process, so it is removed again below. The check
    // between is an EXPECT, which lets the removal run even when it fails.
    setenv("KELVANE_COM40", "/dev/pts/9", 1);
    EXPECT_EQ(comPortDevicePath(40), "/dev/pts/9");
    unsetenv("KELVANE_COM40");
}

#include <cstdio>
#include <random>
#include <unistd.h>

TEST(SettingsRegistry, BinaryAndHugeFilesReadWithoutHarm)
{
    // Named per process: other checkouts may run this suite at the same time.
    const std::string path = ::testing::TempDir() + "kelvane-huge-" + std::to_string(getpid()) + ".cfg";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("port = 77\n", f);
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        std::mt19937 noise(3);
        for (int i = 0; i < 3 * 1024 * 1024; ++i) std::fputc(static_cast<int>(noise() & 0xff), f);
        std::fputs("\nhostname = beyond-the-cap\n", f);  // past what a settings file can be
        // Closing flushes the buffered bytes; the reader below must not open the file before that.
        std::fclose(f);
    }
    // The reader keeps the start of the file and drops the tail: port on the first line is found,
    // hostname after 3 MiB of noise is not.
    const kelvane::SettingsFile f(path, kelvane::SettingsFile::diskReader());
    EXPECT_EQ(f.getUnsigned("port", 0), 77u);
    EXPECT_EQ(f.getString("hostname", "localhost"), "localhost");
    std::remove(path.c_str());
}
