// Page logic of the configurator: what each page loads from game.cfg, what
// the controls do to each other, and the exact text it writes back.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>

#include "configurator/ConfiguratorPages.h"
#include "DefaultGameCfg.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace kelvane {
namespace {

// Parses the text straight from memory, so a case needs no file on disk. Keys the text leaves out
// take their defaults when a page loads.
SettingsFile cfgOf(const std::string& text)
{
    SettingsFile f;
    f.parse(text);
    return f;
}

// Works for each page type, as all of them write to a stream. Comparing the whole text also fixes
// the order of the lines, not just their values.
template <typename Page>
std::string written(const Page& page)
{
    std::ostringstream out;
    page.WriteSettings(out);
    return out.str();
}

// The set is copied into the lambda because the probe outlives the argument it was built from.
PortProbe portsPresent(std::set<int> present)
{
    return [present](int n) { return present.count(n) != 0; };
}

// On this screen the size list is 0 for 1024 x 768, 1 for 800 x 600 and 2 for 640 x 480. The
// selected indexes in the load cases rest on that order.
constexpr PixelSize kLargeScreen{1280, 1024};

// ---------------------------------------------------------------- Display

TEST(DisplayPage, WindowSizesFitStrictlyInsideTheScreen)
{
    using V = std::vector<std::string>;
    // Both sides must be smaller than the screen's. 1600 x 1200 appears at 1601 by 1201 but not at
    // 1600 by 1200, and a screen 1920 wide but 600 high keeps only 640 x 480, because 600 is not
    // less than 600. The largest size comes first.
    const struct {
        PixelSize screen;
        V sizes;
    } cases[] = {
        {{1280, 1024}, V{"1024 x 768", "800 x 600", "640 x 480"}},
        {{1600, 1200}, V{"1280 x 1024", "1024 x 768", "800 x 600", "640 x 480"}},
        {{1601, 1201}, V{"1600 x 1200", "1280 x 1024", "1024 x 768", "800 x 600", "640 x 480"}},
        {{800, 600}, V{"640 x 480"}},
        {{1920, 600}, V{"640 x 480"}},
        {{640, 480}, V{}},
        {{0, 0}, V{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayPage::windowSizesFor(c.screen), c.sizes) << c.screen.width << "x" << c.screen.height;
}

TEST(DisplayPage, LoadChoosesRendererModeAndStoredSize)
{
    // A missing key and a bad one can differ: no render_system gives Direct3D9, while an unknown
    // or empty value gives Direct3D8. Names are case-sensitive. A size that is not listed still
    // selects an entry: 1024 by 600 and 1600 by 1200 both end on 1024 x 768, and a width too large
    // to read ends on 800 x 600, as with an empty file.
    const struct {
        const char* file;
        Renderer renderer;
        DisplayMode mode;
        int selected;
    } cases[] = {
        {"", Renderer::Direct3D9, DisplayMode::Windowed, 1},
        {"render_system = opengl", Renderer::OpenGL, DisplayMode::Windowed, 1},
        {"render_system = direct3d8", Renderer::Direct3D8, DisplayMode::Windowed, 1},
        {"render_system = Direct3D9", Renderer::Direct3D8, DisplayMode::Windowed, 1},
        {"render_system =", Renderer::Direct3D8, DisplayMode::Windowed, 1},
        {"display = full-primary", Renderer::Direct3D9, DisplayMode::FullPrimary, 1},
        {"display = full-secondary", Renderer::Direct3D9, DisplayMode::FullSecondary, 1},
        {"display = full-coords", Renderer::Direct3D9, DisplayMode::Windowed, 1},
        {"display = Full-Primary", Renderer::Direct3D9, DisplayMode::Windowed, 1},
        {"window_width = 1024\nwindow_height = 768", Renderer::Direct3D9, DisplayMode::Windowed, 0},
        {"window_width = 640\nwindow_height = 480", Renderer::Direct3D9, DisplayMode::Windowed, 2},
        {"window_width = 1024\nwindow_height = 600", Renderer::Direct3D9, DisplayMode::Windowed, 0},
        {"window_width = 1600\nwindow_height = 1200", Renderer::Direct3D9, DisplayMode::Windowed, 0},
        {"window_width = 99999999999\nwindow_height = 600", Renderer::Direct3D9, DisplayMode::Windowed, 1},
    };
    for (const auto& c : cases) {
        DisplayPage page;
        page.LoadSettings(cfgOf(c.file), kLargeScreen);
        EXPECT_EQ(page.renderer, c.renderer) << c.file;
        EXPECT_EQ(page.mode, c.mode) << c.file;
        EXPECT_EQ(page.selectedSize, c.selected) << c.file;
    }
}

TEST(DisplayPage, WriteTakesTheSizeFromTheSelectedEntry)
{
    using V = std::vector<std::string>;
    // The fields are set directly because some of these states, such as no mode chosen or a
    // malformed entry, are not reached by loading a file. The size is read back out of the entry's
    // text, so the blanks around the x matter.
    const struct {
        std::optional<Renderer> renderer;
        std::optional<DisplayMode> mode;
        V sizes;
        int selected;
        const char* text;
    } cases[] = {
        {Renderer::Direct3D8, DisplayMode::FullPrimary, V{"1024 x 768", "800 x 600"}, 0,
         "render_system = direct3d8\ndisplay = full-primary\nwindow_width = 1024\nwindow_height = 768\n"},
        {Renderer::OpenGL, DisplayMode::FullSecondary, V{"1024 x 768", "800 x 600"}, 1,
         "render_system = opengl\ndisplay = full-secondary\nwindow_width = 800\nwindow_height = 600\n"},
        // No entry selected: the first one.
        {Renderer::Direct3D9, DisplayMode::Windowed, V{"1024 x 768", "800 x 600"}, -1,
         "render_system = direct3d9\ndisplay = windowed\nwindow_width = 1024\nwindow_height = 768\n"},
        // No renderer chosen: no line; no mode chosen: windowed.
        {std::nullopt, std::nullopt, V{"640 x 480"}, 0, "display = windowed\nwindow_width = 640\nwindow_height = 480\n"},
        // Nothing listed, or entries that are not "<w> x <h>": 800 by 600.
        {Renderer::Direct3D9, DisplayMode::Windowed, V{}, -1,
         "render_system = direct3d9\ndisplay = windowed\nwindow_width = 800\nwindow_height = 600\n"},
        {std::nullopt, DisplayMode::Windowed, V{" x 600"}, 0, "display = windowed\nwindow_width = 800\nwindow_height = 600\n"},
        {std::nullopt, DisplayMode::Windowed, V{"1x2"}, 0, "display = windowed\nwindow_width = 800\nwindow_height = 600\n"},
        // Sizes below the game's minimum are written as the game would read them.
        {std::nullopt, DisplayMode::Windowed, V{"1 x 2"}, 0, "display = windowed\nwindow_width = 800\nwindow_height = 600\n"},
        {std::nullopt, DisplayMode::Windowed, V{"640 x 480"}, 0, "display = windowed\nwindow_width = 640\nwindow_height = 480\n"},
    };
    for (const auto& c : cases) {
        DisplayPage page;
        page.renderer = c.renderer;
        page.mode = c.mode;
        page.sizes = c.sizes;
        page.selectedSize = c.selected;
        EXPECT_EQ(written(page), c.text);
    }
}

TEST(DisplayPage, ScreenSizeDecidesWhatDefaultsSave)
{
    // The default of 800 by 600 is saved only if the list allows it. A screen of 800 by 600 offers
    // just 640 x 480, so that is written; one of 640 by 480 offers nothing, and the fallback
    // returns to 800 by 600.
    const struct {
        PixelSize screen;
        const char* lines;
    } cases[] = {
        {{1024, 768}, "window_width = 800\nwindow_height = 600\n"},
        {{800, 600}, "window_width = 640\nwindow_height = 480\n"},
        {{640, 480}, "window_width = 800\nwindow_height = 600\n"},
    };
    for (const auto& c : cases) {
        DisplayPage page;
        page.LoadSettings(cfgOf(""), c.screen);
        EXPECT_NE(written(page).find(c.lines), std::string::npos) << c.screen.width;
    }
}

// ---------------------------------------------------------------- Graphics

TEST(GraphicsPage, ImpliedQualityIsTheHigherOfWaterLevelAndFoliage)
{
    // water simple and noreflect are level 0, reflectsome 1, reflectall 2.
    const int expected[4][3] = {{0, 1, 2}, {0, 1, 2}, {1, 1, 2}, {2, 2, 2}};
    // Rows are the water choice and columns the foliage choice. The result is the larger of the
    // two levels: water 2 is level 1, so with foliage 0 it gives 1 and with foliage 2 it gives 2,
    // while water 3 gives 2 whatever the foliage.
    for (int water = 0; water < 4; ++water)
        for (int foliage = 0; foliage < 3; ++foliage) {
            GraphicsQuality q;
            q.water = keys::water.at(water);
            q.foliage = keys::foliage.at(foliage);
            q.fsaa = true; // the boxes play no part
            q.wakes = false;
            EXPECT_EQ(ImpliedQuality(q), expected[water][foliage]) << water << "," << foliage;
        }
}

TEST(GraphicsPage, LoadShowsPresetOrCustomAndClampsTheFrameRate)
{
    // Entry 3 is Custom. It appears when a detail differs from the preset, not merely because a
    // detail is in the file: low with all its own details spelled out still shows entry 0. A frame
    // rate that is a number is clamped to 10 to 60, but "30 fps" and -5 do not count as numbers,
    // so they give the default 40 and not the nearest bound.
    const struct {
        const char* file;
        int entry, water, foliage;
        bool wakes, fsaa;
        int fps;
    } cases[] = {
        {"", 1, 2, 1, true, false, 40},
        {"quality = low", 0, 0, 0, true, false, 40},
        {"quality = high", 2, 2, 2, true, false, 40},
        {"quality = High", 1, 2, 1, true, false, 40},
        {"quality = high\nwater = reflectall", 3, 3, 2, true, false, 40},
        {"quality = low\nwater = simple\nfoliage = simple\nwakes = on\nfsaa = off", 0, 0, 0, true, false, 40},
        {"fsaa = on", 3, 2, 1, true, true, 40},
        {"wakes = off", 3, 2, 1, false, false, 40},
        {"water = puddle\nfoliage = jungle", 1, 2, 1, true, false, 40},
        {"fpslimit = 5", 1, 2, 1, true, false, 10},
        {"fpslimit = 75", 1, 2, 1, true, false, 60},
        {"fpslimit = 60", 1, 2, 1, true, false, 60},
        {"fpslimit = 25", 1, 2, 1, true, false, 25},
        {"fpslimit = 30 fps", 1, 2, 1, true, false, 40},
        {"fpslimit = -5", 1, 2, 1, true, false, 40},
    };
    for (const auto& c : cases) {
        GraphicsPage page;
        page.LoadSettings(cfgOf(c.file));
        EXPECT_EQ(page.shown.quality, c.entry) << c.file;
        EXPECT_EQ(page.shown.water, c.water) << c.file;
        EXPECT_EQ(page.shown.foliage, c.foliage) << c.file;
        EXPECT_EQ(page.shown.wakes, c.wakes) << c.file;
        EXPECT_EQ(page.shown.fsaa, c.fsaa) << c.file;
        EXPECT_EQ(page.fpsLimit, c.fps) << c.file;
    }
}

TEST(GraphicsPage, WavyOnLowShowsCustomAndSavesLowNoreflect)
{
    GraphicsPage page;
    page.LoadSettings(cfgOf("quality = low"));
    page.shown.water = kWaterNoReflect; // the user clicks "Wavy"
    // Changing shown does nothing to the list by itself; detailClicked must follow each change to
    // work out the entry again.
    page.detailClicked();
    EXPECT_EQ(page.shown.quality, kCustomQuality);
    // Simple and noreflect water are both level 0, so the quality line stays low. The water line
    // after it is what makes the page show Custom again on the next load.
    EXPECT_EQ(written(page), "quality = low\nwater = noreflect\nfoliage = simple\nfsaa = off\nwakes = on\nfpslimit = 40\n");
}

TEST(GraphicsPage, HighThenReflectAllSavesHighReflectall)
{
    GraphicsPage page;
    page.LoadSettings(cfgOf(""));
    // High sets water to 2 and foliage to 2. Raising water to 3 leaves the preset, but the larger
    // level is still 2, so quality = high is written.
    page.chooseQuality(2);
    EXPECT_EQ(page.shown.quality, 2);
    EXPECT_EQ(page.shown.foliage, 2);
    page.shown.water = kWaterReflectAll;
    page.detailClicked();
    EXPECT_EQ(page.shown.quality, kCustomQuality);
    const std::string text = written(page);
    EXPECT_NE(text.find("quality = high\nwater = reflectall\nfoliage = all\n"), std::string::npos) << text;
}

// Custom does not stick: the details are compared with the presets after each click, so undoing
// the one difference brings the preset's name back.
TEST(GraphicsPage, AntiAliasingOnShowsCustomAndOffShowsMediumAgain)
{
    GraphicsPage page;
    page.LoadSettings(cfgOf(""));
    page.shown.fsaa = true;
    page.detailClicked();
    EXPECT_EQ(page.shown.quality, kCustomQuality);
    page.shown.fsaa = false;
    page.detailClicked();
    EXPECT_EQ(page.shown.quality, 1);
}

TEST(GraphicsPage, ChoosingCustomChangesNoControl)
{
    GraphicsPage page;
    page.LoadSettings(cfgOf("quality = high\nwakes = off"));
    // A copy is taken because chooseQuality changes shown in place.
    const GraphicsQuality before = page.shown;
    page.chooseQuality(kCustomQuality);
    EXPECT_EQ(page.shown.quality, kCustomQuality);
    EXPECT_EQ(page.shown.water, before.water);
    EXPECT_EQ(page.shown.foliage, before.foliage);
    EXPECT_EQ(page.shown.wakes, before.wakes);
    EXPECT_EQ(page.shown.fsaa, before.fsaa);
    // Saved with the quality the controls amount to.
    EXPECT_EQ(written(page).substr(0, 15), "quality = high\n");
}

TEST(GraphicsPage, ChoosingAPresetResetsEveryDetail)
{
    GraphicsPage page;
    page.LoadSettings(cfgOf("water = reflectall\nfoliage = all\nfsaa = on\nwakes = off"));
    ASSERT_EQ(page.shown.quality, kCustomQuality);
    // Picking a preset also resets the two boxes, which play no part in the implied quality:
    // anti-aliasing goes off and wakes go on. The frame rate belongs to no preset and keeps its
    // value.
    page.chooseQuality(0);
    EXPECT_EQ(page.shown.quality, 0);
    EXPECT_EQ(written(page), "quality = low\nwater = simple\nfoliage = simple\nfsaa = off\nwakes = on\nfpslimit = 40\n");
}

TEST(GraphicsPage, TheRenderScaleListAndTheBudgetAreKeptAndWrittenOnlyWhenSet)
{
    // Entry 0 is automatic and from there each entry is a tenth lower: 1 is 1.0, 3 is 0.8 and 6 is
    // 0.5. Automatic writes no line, but 1.0 does, as the two are different choices. The budget
    // line appears only when it is off, and "no" in the file is written back as off.
    const struct {
        const char* file;
        int entry;           // the list's entry shown
        const char* extra;   // what the page writes after fpslimit
    } cases[] = {
        {"", 0, ""},
        {"render_scale = auto", 0, ""},
        {"render_scale = 0.8", 3, "render_scale = 0.8\n"},
        {"render_scale = 1.0", 1, "render_scale = 1.0\n"},
        // A scale between the list's tenths is shown at the nearest and kept as it is.
        {"render_scale = 0.75", 3, "render_scale = 0.75\n"},
        {"frame_budget = off", 0, "frame_budget = off\n"},
        {"render_scale = 0.5\nframe_budget = no", 6, "render_scale = 0.5\nframe_budget = off\n"},
    };
    for (const auto& c : cases) {
        GraphicsPage page;
        page.LoadSettings(cfgOf(c.file));
        EXPECT_EQ(renderScaleEntry(page.renderScale), c.entry) << c.file;
        const std::string text = written(page);
        // 14 is the length of the frame rate line with its line end. The cases leave fpslimit at
        // 40, so the search finds it and the tail is just what follows.
        const std::string tail = text.substr(text.find("fpslimit = 40\n") + 14);
        EXPECT_EQ(tail, c.extra) << c.file;
    }
    // The list, entry by entry.
    for (int entry = 0; entry < kRenderScaleEntries; ++entry)
        EXPECT_EQ(renderScaleEntry(renderScaleOfEntry(entry)), entry) << renderScaleLabel(entry);
    EXPECT_EQ(renderScaleLabel(0), "Auto");
    EXPECT_EQ(renderScaleLabel(1), "100 %");
    EXPECT_EQ(renderScaleLabel(6), "50 %");
    EXPECT_TRUE(renderScaleOfEntry(0).automatic);
    // 0.8 has no exact binary form, so the comparison allows for rounding.
    EXPECT_FLOAT_EQ(renderScaleOfEntry(3).scale, 0.8f);
}

// ---------------------------------------------------------------- Game Options

TEST(OptionsPage, LoadClampsTheLapTimeAndReadsSound)
{
    // Whole numbers are held between 60 and 600: 30 is saved as 60 and 601 as 600. Text after the
    // number makes the value invalid, so "2 min" gives the default 120, not 60. Sound accepts
    // "no", but "Yes" with a capital is unknown and leaves the default, on.
    const struct {
        const char* file;
        int seconds;
        bool sound;
        const char* text;
    } cases[] = {
        {"", 120, true, "round_duration = 120\nsound = on\n"},
        {"round_duration = 30", 60, true, "round_duration = 60\nsound = on\n"},
        {"round_duration = 600", 600, true, "round_duration = 600\nsound = on\n"},
        {"round_duration = 601", 600, true, "round_duration = 600\nsound = on\n"},
        {"round_duration = 2 min", 120, true, "round_duration = 120\nsound = on\n"},
        {"sound = no", 120, false, "round_duration = 120\nsound = off\n"},
        {"sound = Yes", 120, true, "round_duration = 120\nsound = on\n"},
    };
    for (const auto& c : cases) {
        OptionsPage page;
        page.LoadSettings(cfgOf(c.file));
        EXPECT_EQ(page.roundDuration, c.seconds) << c.file;
        EXPECT_EQ(page.sound, c.sound) << c.file;
        EXPECT_EQ(written(page), c.text) << c.file;
    }
    EXPECT_EQ(secondsLabel(120), "120 secs.");
    EXPECT_EQ(fpsLabel(40), "40 FPS");
}

TEST(OptionsPage, TheSessionRecordIsWrittenOnlyWhereItDiffersFromTheGamesDefault)
{
    // The defaults are records on, records_values off and no folder. A line equal to its default
    // is left out even if the file had it, and an unknown word counts as the default.
    const struct {
        const char* file;
        const char* text;  // after the lap time and sound lines
    } cases[] = {
        {"", ""},
        {"records = on\nrecords_values = off", ""},
        {"records = off", "records = off\n"},
        {"records_values = on", "records_values = on\n"},
        {"records_dir =   /data/sessions  ", "records_dir = /data/sessions\n"},
        {"records = maybe\nrecords_dir = ", ""},
    };
    for (const auto& c : cases) {
        OptionsPage page;
        page.LoadSettings(cfgOf(c.file));
        EXPECT_EQ(written(page), std::string("round_duration = 120\nsound = on\n") + c.text) << c.file;
    }
    OptionsPage page;
    // Text set straight into the field must still fit on one line of the file. Blanks at both ends
    // go, the one inside the path stays, and everything from the # on is dropped, the second line
    // included.
    page.recordsDir = "  /mnt/usb stick/records # not a comment in the box\nsecond line";
    EXPECT_EQ(written(page), "round_duration = 120\nsound = on\nrecords_dir = /mnt/usb stick/records\n");
}

TEST(OptionsPage, TheOperatorPagesPortIsSavedAndItsAddressAndTokenKept)
{
    // The box shows the file's number as it stands, 99999, and the bound of 65535 is applied only
    // on writing. Port 0 means off and writes no line, whereas the address and token are written
    // whether or not the page is on.
    const struct {
        const char* file;
        const char* box;
        const char* text; // after the lap time and sound
    } cases[] = {
        {"", "0", ""},
        {"operator_port = 0", "0", ""},
        {"operator_port = 8080", "8080", "operator_port = 8080\n"},
        {"operator_port = 99999", "99999", "operator_port = 65535\n"},
        {"operator_port = eighty", "0", ""},
        {"operator_port = 8080\noperator_bind = 0.0.0.0\noperator_token = s3cret",
         "8080", "operator_port = 8080\noperator_bind = 0.0.0.0\noperator_token = s3cret\n"},
        // Off, but what the user wrote by hand stays for when it is on again.
        {"operator_bind = 192.168.1.5\noperator_token = t", "0", "operator_bind = 192.168.1.5\noperator_token = t\n"},
    };
    for (const auto& c : cases) {
        OptionsPage page;
        page.LoadSettings(cfgOf(c.file));
        EXPECT_EQ(page.operatorPort, c.box) << c.file;
        EXPECT_EQ(written(page), std::string("round_duration = 120\nsound = on\n") + c.text) << c.file;
    }
    // The text is cut to five characters before the number is bounded: "123456" becomes 12345,
    // where bounding first would give 65535. An empty box means 0, that is off.
    const std::pair<const char*, unsigned> boxes[] = {{"", 0}, {"0", 0}, {"8080", 8080}, {"65535", 65535},
                                                      {"65536", 65535}, {"99999", 65535}, {"123456", 12345}};
    for (const auto& [box, port] : boxes) EXPECT_EQ(OptionsPage::portFromBox(box), port) << box;
}

// ---------------------------------------------------------------- Hovex

TEST(HovexPage, LoadChoosesTheModeFromTheKeysAndThePortsPresent)
{
    using V = std::vector<std::string>;
    // Valid port numbers run from 1 to 32, so 33 is neither listed nor selects the serial mode,
    // even though the probe reports it. A value such as "COM3" is no number and counts as unset.
    // The list is ordered by number, so COM3 comes before COM12. With nothing configured the first
    // port is selected; -1 stands for no entry, in selected as in absent.
    const struct {
        const char* file;
        std::set<int> present;
        HovexMode mode;
        V ports;
        int selected;
        int absent;
    } cases[] = {
        {"", {}, HovexMode::Ethernet, V{}, -1, -1},
        {"", {1, 3}, HovexMode::Ethernet, V{"COM1", "COM3"}, 0, -1},
        {"comm_port = 0", {1}, HovexMode::Ethernet, V{"COM1"}, 0, -1},
        {"comm_port = 3", {1, 3, 12}, HovexMode::CommPort, V{"COM1", "COM3", "COM12"}, 1, -1},
        {"comm_port = 12", {32, 12, 1}, HovexMode::CommPort, V{"COM1", "COM12", "COM32"}, 1, -1},
        // A configured port that is unplugged stays listed in its place and selected.
        {"comm_port = 5", {1, 3}, HovexMode::CommPort, V{"COM1", "COM3", "COM5"}, 2, 2},
        {"comm_port = 2", {1, 3}, HovexMode::CommPort, V{"COM1", "COM2", "COM3"}, 1, 1},
        {"comm_port = 1", {}, HovexMode::CommPort, V{"COM1"}, 0, 0},
        // Not a port name the game can open.
        {"comm_port = 33", {1, 33}, HovexMode::Ethernet, V{"COM1"}, 0, -1},
        {"comm_port = COM3", {3}, HovexMode::Ethernet, V{"COM3"}, 0, -1},
        // A playback file wins over a port.
        {"comm_port = 3\nhovex_datafile = rec.bin", {3}, HovexMode::FilePlayback, V{"COM3"}, 0, -1},
        {"hovex_datafile =", {}, HovexMode::Ethernet, V{}, -1, -1},
    };
    for (const auto& c : cases) {
        HovexPage page;
        page.LoadSettings(cfgOf(c.file), portsPresent(c.present));
        EXPECT_EQ(page.mode, c.mode) << c.file;
        EXPECT_EQ(page.ports, c.ports) << c.file;
        EXPECT_EQ(page.selectedPort, c.selected) << c.file;
        EXPECT_EQ(page.absentPort, c.absent) << c.file;
    }
}

TEST(HovexPage, AnAbsentPortIsMarkedInTheList)
{
    HovexPage page;
    page.LoadSettings(cfgOf("comm_port = 5"), portsPresent({1}));
    EXPECT_EQ(page.portEntryText(0), "COM1");
    // The note exists only in the text shown. The list itself holds the bare name, so the number 5
    // can still be read from it on saving.
    EXPECT_EQ(page.portEntryText(1), "COM5 (not present)");
    EXPECT_EQ(written(page), "eeg_source = hovex\ncomm_port = 5\nlegacy_compat = off\n");
}

TEST(HovexPage, LoadFillsTheBoxes)
{
    HovexPage page;
    page.LoadSettings(cfgOf("hostname = therapist-pc\nport = 6000\nlegacy_compat = yes\nhovex_datafile = data/rec 1.bin"), {});
    EXPECT_EQ(page.hostname, "therapist-pc");
    EXPECT_EQ(page.port, "6000");
    EXPECT_TRUE(page.legacyCompat);
    EXPECT_EQ(page.dataFile, "data/rec 1.bin");

    // The same page is loaded again, so what the first file set must not linger: the port returns
    // to 5510 and the compatibility box is cleared. An empty host name stays empty, whereas a
    // missing key gives localhost.
    page.LoadSettings(cfgOf("hostname =\nport = -1"), {});
    EXPECT_EQ(page.hostname, "");
    EXPECT_EQ(page.port, "5510");
    EXPECT_FALSE(page.legacyCompat);
}

TEST(HovexPage, ProbesEveryComNameOnceInRisingOrder)
{
    std::vector<int> asked;
    HovexPage page;
    // The probe notes each number it is asked about and answers no, so the numbers asked cannot
    // depend on any port being found.
    page.LoadSettings(cfgOf(""), [&asked](int n) {
        asked.push_back(n);
        return false;
    });
    // ASSERT guards the loop below, which indexes all 32 elements.
    ASSERT_EQ(asked.size(), 32u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(asked[i], i + 1);
}

TEST(HovexPage, PortBoxTextSavesAsAClampedNumber)
{
    // Leading blanks are skipped and the digits up to the first other character count, so "12ab"
    // gives 12. With no digits at all the default 5510 is used. Results are held between 1 and
    // 65535, so 0 and -5 both become 1. As in the operator page's box, only five characters count:
    // "123456" gives 12345.
    const struct {
        const char* box;
        int port;
    } cases[] = {
        {"5510", 5510}, {"0", 1},      {"", 5510},   {"70000", 65535}, {"65535", 65535}, {"65536", 65535},
        {"  80", 80},   {"12ab", 12},  {"abc", 5510}, {"123456", 12345}, {"-5", 1},       {"00080", 80},
    };
    for (const auto& c : cases) EXPECT_EQ(HovexPage::portFromBox(c.box), c.port) << '"' << c.box << '"';
}

TEST(HovexPage, WriteHoldsOnlyTheKeysOfTheMode)
{
    using V = std::vector<std::string>;
    // 32 letters with no digit among them: an entry from which no port number can be read.
    const std::string longEntry(32, 'C');
    // Only the keys of the chosen mode are written, because loading derives the mode from which
    // keys are there: a playback file beats a port, and a port beats the host. Left-over keys
    // could bring the page back in another mode. With no entry selected, the first port is taken.
    const struct {
        HovexMode mode;
        V ports;
        int selected;
        const char* middle;
    } cases[] = {
        {HovexMode::Ethernet, V{"COM1"}, 0, "hostname = localhost\nport = 5510\n"},
        {HovexMode::CommPort, V{"COM3", "COM12"}, 1, "comm_port = 12\n"},
        {HovexMode::CommPort, V{"COM3", "COM12"}, -1, "comm_port = 3\n"},
        // No port to name: the host is kept rather than lost.
        {HovexMode::CommPort, V{}, -1, "hostname = localhost\nport = 5510\n"},
        {HovexMode::CommPort, V{longEntry}, 0, "hostname = localhost\nport = 5510\n"},
        {HovexMode::FilePlayback, V{"COM3"}, 0, "hovex_datafile = rec.bin\n"},
        {HovexMode::None, V{"COM3"}, 0, ""},
    };
    for (const auto& c : cases) {
        HovexPage page;
        page.mode = c.mode;
        page.ports = c.ports;
        page.selectedPort = c.selected;
        page.dataFile = "rec.bin";
        EXPECT_EQ(written(page), std::string("eeg_source = hovex\n") + c.middle + "legacy_compat = off\n");
    }
}

TEST(HovexPage, WriteCannotBeMadeToStartAnotherLine)
{
    HovexPage page;
    page.mode = HovexMode::FilePlayback;
    // Both line-end characters are removed and the rest is joined, giving "rec.bin". If they
    // stayed, the text after them would be read as a line of its own.
    page.dataFile = "rec\r\n.bin";
    page.legacyCompat = true;
    EXPECT_EQ(written(page), "eeg_source = hovex\nhovex_datafile = rec.bin\nlegacy_compat = on\n");

    page.mode = HovexMode::Ethernet;
    // The would-be second setting ends up inside the host name, as "hostsound = off", and so has
    // no effect on sound. The data file from above is still set, but this mode does not write it.
    page.hostname = "host\nsound = off";
    EXPECT_EQ(written(page), "eeg_source = hovex\nhostname = hostsound = off\nport = 5510\nlegacy_compat = on\n");

    // An overlong name is cut to 126 characters.
    page.hostname = std::string(200, 'h');
    const std::string text = written(page);
    EXPECT_NE(text.find("hostname = " + std::string(126, 'h') + "\n"), std::string::npos);
}

// The game trims blanks off a value and reads it whole: what is written is
// that, and a second save of it writes the same line.
TEST(HovexPage, HostNameIsWrittenAsTheGameReadsIt)
{
    const std::string h125(125, 'h');
    // Blanks are trimmed before the cut and again after it. With three blanks in front, 125
    // letters and "xyz", trimming first leaves room for the x; cutting first would lose it. With "
    // x" at the end, the cut at 126 leaves a trailing blank, which the second trim removes.
    const struct {
        std::string box;
        std::string saved;
    } cases[] = {
        {"pc7", "pc7"},
        {"  pc7  ", "pc7"},
        {"\tpc7 ", "pc7"},
        {"therapist pc", "therapist pc"},
        {h125 + " x", h125},
        {"   ", ""},
        {std::string(3, ' ') + h125 + "xyz", h125 + "x"},
    };
    for (const auto& c : cases) {
        HovexPage page;
        page.hostname = c.box;
        const std::string first = written(page);
        EXPECT_NE(first.find("hostname = " + c.saved + "\n"), std::string::npos) << '"' << c.box << '"';
        const SettingsFile back = cfgOf(first);
        EXPECT_EQ(keys::hostname.read(back), c.saved);
        // A second page loads what the first one wrote and must write the same text, so repeated
        // saves do not shorten the name any further.
        HovexPage again;
        again.LoadSettings(back, {});
        EXPECT_EQ(again.hostname, c.saved);
        EXPECT_EQ(written(again), first) << '"' << c.box << '"';
    }
    // A file's own long name opens as what a save keeps.
    HovexPage page;
    // The limit holds on loading too, so the box does not show letters that the next save would
    // drop.
    page.LoadSettings(cfgOf("hostname = " + std::string(130, 'h')), {});
    EXPECT_EQ(page.hostname, std::string(HovexPage::kMaxHostName, 'h'));
}

// Values the file cannot hold are refused with the reason, before anything is written.
TEST(HovexPage, RefusesWhatGameCfgCannotHold)
{
    using V = std::vector<std::string>;
    // Only the fields of the chosen mode are judged: a # in the playback path does not matter in
    // ethernet mode, nor one in the host name during playback. Blanks at either end of a path are
    // refused because reading the file trims them and would name another file; a blank inside is
    // allowed. The serial mode needs at least one port in the list.
    const struct {
        HovexMode mode;
        V ports;
        const char* host;
        const char* file;
        const char* why; // in the refusal, "" for none
    } cases[] = {
        {HovexMode::Ethernet, V{}, "pc7", "a#b.bin", ""},
        {HovexMode::Ethernet, V{}, "pc#7", "", "\"#\""},
        {HovexMode::FilePlayback, V{}, "pc#7", "rec.bin", ""},
        {HovexMode::FilePlayback, V{}, "pc7", "take#2/rec.bin", "\"#\""},
        {HovexMode::FilePlayback, V{}, "pc7", " rec.bin", "blank"},
        {HovexMode::FilePlayback, V{}, "pc7", "rec.bin ", "blank"},
        {HovexMode::FilePlayback, V{}, "pc7", "my rec.bin", ""},
        {HovexMode::CommPort, V{}, "pc7", "", "serial port"},
        {HovexMode::CommPort, V{"COM1"}, "pc#7", "a#b", ""},
    };
    for (const auto& c : cases) {
        HovexPage page;
        page.mode = c.mode;
        page.ports = c.ports;
        page.hostname = c.host;
        page.dataFile = c.file;
        const std::string refusal = page.refusal();
        // An empty reason means that no refusal is expected; the first character tells, as it is
        // then the terminating zero.
        if (*c.why) EXPECT_NE(refusal.find(c.why), std::string::npos) << c.host << " " << c.file << ": " << refusal;
        else EXPECT_EQ(refusal, "") << c.host << " " << c.file;
    }
    // The path check also works without a page, so a path can be judged before it is put in the
    // box.
    EXPECT_NE(HovexPage::playbackPathRefusal("take#2/rec.bin").find("comment"), std::string::npos);
    EXPECT_EQ(HovexPage::playbackPathRefusal("data/rec.bin"), "");
}

TEST(MakeRelativePath, WindowsAndLinuxPaths)
{
    const struct {
        const char* base;
        const char* path;
        const char* relative;
    } cases[] = {
        {"C:\\game\\", "C:\\game\\rec.bin", "rec.bin"},
        {"C:\\game\\", "C:\\game\\data\\rec.bin", "data\\rec.bin"},
        {"C:\\game\\", "C:\\other\\rec.bin", "..\\other\\rec.bin"},
        {"C:\\game\\", "c:\\GAME\\rec.bin", "rec.bin"},
        {"C:\\game\\", "D:\\rec.bin", "D:\\rec.bin"},
        {"C:\\game\\bin\\", "C:\\rec.bin", "..\\..\\rec.bin"},
        {"/home/t/game/", "/home/t/game/rec.bin", "rec.bin"},
        {"/home/t/game/", "/home/t/game/data/rec.bin", "data/rec.bin"},
        {"/home/t/game/", "/home/t/other/rec.bin", "../other/rec.bin"},
        {"/home/t/game/", "/rec.bin", "../../../rec.bin"},
        // Linux names are case-sensitive: Game is another folder.
        {"/home/t/game/", "/home/t/Game/rec.bin", "../Game/rec.bin"},
        {"/", "/srv/rec.bin", "srv/rec.bin"},
        {"/home/t/game/", "rec.bin", "rec.bin"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeRelativePath(c.base, c.path), c.relative) << c.base << " " << c.path;
}

// ---------------------------------------------------------------- The key table

TEST(KeyTable, EachKeyWritesItselfWithItsBound)
{
    // Runs one or more key writes into a fresh stream and returns the text, so each expectation
    // sees only its own output.
    const auto line = [](auto write) {
        std::ostringstream out;
        write(out);
        return out.str();
    };
    // Out-of-range values are not all treated alike. The frame rate moves to the nearest bound, 75
    // to 60 and 5 to 10, but a window width of 320 becomes the default 800, although 640 is a
    // valid width. An index past the end, such as foliage 9, gives the last name.
    EXPECT_EQ(line([](std::ostream& o) { keys::fpsLimit.write(o, 75); }), "fpslimit = 60\n");
    EXPECT_EQ(line([](std::ostream& o) { keys::fpsLimit.write(o, 5); }), "fpslimit = 10\n");
    EXPECT_EQ(line([](std::ostream& o) { keys::roundDuration.write(o, 300); }), "round_duration = 300\n");
    EXPECT_EQ(line([](std::ostream& o) { keys::windowWidth.write(o, 320); }), "window_width = 800\n");
    EXPECT_EQ(line([](std::ostream& o) { keys::commPort.write(o, 12); }), "comm_port = 12\n");
    EXPECT_EQ(line([](std::ostream& o) { keys::sound.write(o, false); }), "sound = off\n");
    EXPECT_EQ(line([](std::ostream& o) { keys::water.write(o, 3); }), "water = reflectall\n");
    EXPECT_EQ(line([](std::ostream& o) { keys::foliage.write(o, 9); }), "foliage = all\n");
    EXPECT_EQ(line([](std::ostream& o) { keys::hostname.write(o, "pc7"); }), "hostname = pc7\n");
    // What each key writes, it reads back.
    SettingsFile back = cfgOf(line([](std::ostream& o) {
        keys::fpsLimit.write(o, 25);
        keys::wakes.write(o, false);
        keys::quality.write(o, 0);
        keys::hovexDatafile.write(o, "data/rec 1.bin");
    }));
    EXPECT_EQ(keys::fpsLimit.read(back), 25u);
    EXPECT_FALSE(keys::wakes.read(back));
    // -1 is not a valid entry, so the 0 must come from the line that was written.
    EXPECT_EQ(keys::quality.read(back, -1), 0);
    EXPECT_EQ(keys::hovexDatafile.read(back), "data/rec 1.bin");
}

// ---------------------------------------------------------------- The whole file

TEST(ConfiguratorPages, LoadDefaultsThenSaveWritesTheSixteenDefaultLines)
{
    // The values here differ from the defaults on every page, and the last key is one no page
    // knows, so anything kept by mistake would show in the final comparison.
    SettingsFile cfg = cfgOf("render_system = opengl\ndisplay = full-primary\nwindow_width = 1024\nwindow_height = 768\n"
                             "quality = high\nfsaa = on\nfpslimit = 60\ncomm_port = 3\nlegacy_compat = on\n"
                             "round_duration = 300\nsound = off\nfavourite_colour = green\n");
    const SystemProbes probes{[] { return kLargeScreen; }, portsPresent({1, 3})};
    ConfiguratorPages pages;
    pages.LoadSettings(cfg, probes);
    // If the first load had no effect, the final check would pass without proving that anything
    // was reset.
    ASSERT_NE(pages.fileText(), kDefaultFile);

    // The same pages load the emptied settings again, as new ones would start out without old
    // values to forget.
    cfg.clear();
    pages.LoadSettings(cfg, probes);
    EXPECT_EQ(pages.fileText(), kDefaultFile);
}

TEST(ConfiguratorPages, SerialModeWritesFifteenLines)
{
    ConfiguratorPages pages;
    pages.LoadSettings(cfgOf("comm_port = 3"), {[] { return kLargeScreen; }, portsPresent({3})});
    std::string expected = kDefaultFile;
    // The two ethernet lines are swapped for the single port line, which turns sixteen lines into
    // fifteen and leaves the others in place.
    expected.replace(expected.find("hostname"), std::string("hostname = localhost\nport = 5510\n").size(), "comm_port = 3\n");
    EXPECT_EQ(pages.fileText(), expected);
}

TEST(ConfiguratorPages, WhatIsSavedReadsBackTheSame)
{
    // Many of these files change on their first save: port 70000 becomes 65535, the long host name
    // loses its end, " # c" is a comment and CR LF becomes LF. COM7 is not among the ports
    // present, so an absent port has to survive the round trip too.
    const std::string files[] = {
        "",
        ("render_system = opengl\ndisplay = full-secondary\nwindow_width = 640\nwindow_height = 480\nquality = low\n"
         "water = noreflect\nwakes = off\nfpslimit = 12\nhostname = 10.0.0.7\nport = 6001\nround_duration = 77\n"),
        "quality = high\nwater = reflectall\nfsaa = on\ncomm_port = 12\nlegacy_compat = on\nsound = off\n",
        "hovex_datafile = data/session 3.bin\r\nfoliage = all\r\ndisplay = full-primary\r\n",
        "hostname = " + std::string(125, 'h') + " x\nport = 70000\n",
        "comm_port = 7\n",
        "hostname = a b # c\n",
    };
    const SystemProbes probes{[] { return PixelSize{1920, 1080}; }, portsPresent({1, 12})};
    for (const std::string& file : files) {
        ConfiguratorPages first;
        first.LoadSettings(cfgOf(file), probes);
        const std::string saved = first.fileText();
        ConfiguratorPages second;
        second.LoadSettings(cfgOf(saved), probes);
        // The second save is compared with the first and not with the input, which may hold values
        // that are brought into range or omit lines a save adds.
        EXPECT_EQ(second.fileText(), saved) << file;
        EXPECT_EQ(saved.find('\r'), std::string::npos);
    }
}

} // namespace
} // namespace kelvane
