// The typed choices of the word keys: every word reads as its choice and
// writes back as itself, in the index order the Configurator's controls and
// the file share; any other text gives each reader's own default.

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace kelvane;

namespace {

// Starts from a new SettingsFile on each call, so no key set by one case can leak into the next.
SettingsFile parsed(const std::string& text)
{
    SettingsFile f;
    f.parse(text);
    return f;
}

// Key is a template parameter of its own because the index keys, the word keys and the render
// scale all come through here; each needs only a write(stream, value). The result is the whole
// line with its newline, ready to be compared or handed back to parsed().
template <typename Key, typename Choice>
std::string written(const Key& key, Choice c)
{
    std::ostringstream out;
    key.write(out, c);
    return out.str();
}

// The words must be listed in index order. The fallback matches only one of them, so a key that
// ignored the file would fail on the others.
template <typename Choice>
void expectIndexWords(const ChoiceKey<Choice>& key, const std::vector<std::string>& words, Choice fallback)
{
    // Stops here on a mismatch, since the loop runs to key.count and would otherwise index past
    // the end of words.
    ASSERT_EQ(key.count, static_cast<int>(words.size())) << key.name;
    for (int i = 0; i < key.count; ++i) {
        const Choice c = key.at(i);
        // Ties the enumerator's numeric value to its position: reordering the enum without the
        // word table, or the reverse, fails here.
        EXPECT_EQ(static_cast<int>(c), i) << key.name;
        EXPECT_EQ(key.word(c), words[i]) << key.name;
        EXPECT_EQ(key.read(parsed(std::string(key.name) + " = " + words[i]), fallback), c) << words[i];
        EXPECT_EQ(written(key, c), std::string(key.name) + " = " + words[i] + "\n");
    }
}

TEST(IndexChoices, EachWordIsItsIndexInTheOrderOfTheControls)
{
    expectIndexWords(keys::quality, {"low", "medium", "high"}, kQualityMedium);
    expectIndexWords(keys::water, {"simple", "noreflect", "reflectsome", "reflectall"}, kWaterSimple);
    expectIndexWords(keys::foliage, {"simple", "trees", "all"}, kFoliageAll);
}

TEST(IndexChoices, AnyOtherTextGivesTheCallersFallback)
{
    // Near misses as well as nonsense: wrong case, an inner space, and an index written as a
    // digit. The fallbacks below differ from what a laxer reader would give: "High" must come back
    // as low, "ALL" as trees, and "2", the index of high, as low too.
    for (const char* text : {"", "High", "ALL", "reflect all", "2", "murky"}) {
        const SettingsFile f = parsed(std::string("quality = ") + text + "\nwater = " + text + "\nfoliage = " + text);
        EXPECT_EQ(keys::foliage.read(f, kFoliageTrees), kFoliageTrees) << text;
        EXPECT_EQ(keys::quality.read(f, kQualityLow), kQualityLow) << text;
        EXPECT_EQ(keys::water.read(f, kWaterReflectSome), kWaterReflectSome) << text;
    }
    // A file that was never parsed has no water line, and that counts the same as an unknown word.
    EXPECT_EQ(keys::water.read(SettingsFile{}, kWaterNoReflect), kWaterNoReflect);
}

TEST(IndexChoices, AnIndexPastEitherEndIsTheNearestChoice)
{
    // Water has four choices and foliage three, so index 3 is the last valid one for water but
    // already one past the end for foliage, where it is held to 2, kFoliageAll.
    const struct {
        int index;
        WaterQuality water;
        FoliageLevel foliage;
    } cases[] = {
        {-1049, kWaterSimple, kFoliageSimple}, {-1, kWaterSimple, kFoliageSimple}, {3, kWaterReflectAll, kFoliageAll},
        {4, kWaterReflectAll, kFoliageAll},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keys::water.at(c.index), c.water) << c.index;
        EXPECT_EQ(keys::foliage.at(c.index), c.foliage) << c.index;
    }
    // The Configurator's "Custom ..." has no word: it never reaches the file as a fourth one.
    EXPECT_EQ(written(keys::quality, kCustomQuality), "quality = high\n");
}

TEST(WordChoices, RendererWordsAndTheSoftwareRendererForAnyOther)
{
    // A missing line and an unusable one differ here: no render_system at all gives Direct3D9,
    // while an empty, miscapitalised or unknown value gives Direct3D8.
    const struct {
        const char* file;
        Renderer renderer;
    } cases[] = {
        {"", Renderer::Direct3D9},
        {"render_system = direct3d9", Renderer::Direct3D9},
        {"render_system = opengl", Renderer::OpenGL},
        {"render_system = direct3d8", Renderer::Direct3D8},
        {"render_system = Direct3D9", Renderer::Direct3D8},
        {"render_system = OpenGL", Renderer::Direct3D8},
        {"render_system =", Renderer::Direct3D8},
        {"render_system = vulkan", Renderer::Direct3D8},
    };
    for (const auto& c : cases) EXPECT_EQ(keys::renderSystem.choice(parsed(c.file)), c.renderer) << c.file;
    // Each written word must be one the reader knows; otherwise OpenGL or Direct3D9 would come
    // back as Direct3D8.
    for (Renderer r : {Renderer::Direct3D8, Renderer::Direct3D9, Renderer::OpenGL})
        EXPECT_EQ(keys::renderSystem.choice(parsed(written(keys::renderSystem, r))), r);
}

TEST(WordChoices, DisplayWordsAndEachReadersDefault)
{
    // The two columns agree wherever the word is known and part only where a default steps in.
    // Unlike the renderer, a missing line and an unknown word give the same result.
    const struct {
        const char* file;
        DisplayMode game;          // the game's reading: the secondary monitor by default
        DisplayMode configurator;  // read with a window as the default
    } cases[] = {
        {"", DisplayMode::FullSecondary, DisplayMode::Windowed},
        {"display = windowed", DisplayMode::Windowed, DisplayMode::Windowed},
        {"display = full-primary", DisplayMode::FullPrimary, DisplayMode::FullPrimary},
        {"display = full-secondary", DisplayMode::FullSecondary, DisplayMode::FullSecondary},
        {"display = full-coords", DisplayMode::FullCoords, DisplayMode::FullCoords},
        {"display = Windowed", DisplayMode::FullSecondary, DisplayMode::Windowed},
        {"display =", DisplayMode::FullSecondary, DisplayMode::Windowed},
        {"display = full", DisplayMode::FullSecondary, DisplayMode::Windowed},
    };
    for (const auto& c : cases) {
        const SettingsFile f = parsed(c.file);
        EXPECT_EQ(keys::display.choice(f), c.game) << c.file;
        // Both defaults are passed as a window, which covers the missing line as well as the empty
        // and unknown values.
        EXPECT_EQ(keys::display.choice(f, DisplayMode::Windowed, DisplayMode::Windowed), c.configurator) << c.file;
    }
    for (DisplayMode m : {DisplayMode::Windowed, DisplayMode::FullPrimary, DisplayMode::FullSecondary,
                          DisplayMode::FullCoords})
        EXPECT_EQ(keys::display.choice(parsed(written(keys::display, m))), m);
}

TEST(RenderScaleKey, AutoOrANumberHeldToItsBoundsAndWrittenBack)
{
    // Numbers are held to 0.5 through 1 on reading, so 0.2 becomes 0.5 and 3 becomes 1.
    const struct {
        const char* line;  // nullptr: no line at all
        RenderScale read;
        // Written from the value that was read, not from the original text: 0.2 goes back as 0.5,
        // "80%" as auto, and a whole number gains a decimal, 1 as 1.0.
        const char* written;
    } cases[] = {
        {nullptr, {true, 1.f}, "render_scale = auto\n"},
        {"render_scale = auto", {true, 1.f}, "render_scale = auto\n"},
        {"render_scale = 0.8", {false, 0.8f}, "render_scale = 0.8\n"},
        {"render_scale = 1", {false, 1.f}, "render_scale = 1.0\n"},
        {"render_scale = .75", {false, 0.75f}, "render_scale = 0.75\n"},
        {"render_scale = 0.2", {false, 0.5f}, "render_scale = 0.5\n"},
        {"render_scale = 3", {false, 1.f}, "render_scale = 1.0\n"},
        // A comma, a sign, a unit or no digits at all: automatic.
        {"render_scale = 0,8", {true, 1.f}, "render_scale = auto\n"},
        {"render_scale = -0.8", {true, 1.f}, "render_scale = auto\n"},
        {"render_scale = 80%", {true, 1.f}, "render_scale = auto\n"},
        {"render_scale = .", {true, 1.f}, "render_scale = auto\n"},
        {"render_scale =", {true, 1.f}, "render_scale = auto\n"},
        {"render_scale = Auto", {true, 1.f}, "render_scale = auto\n"},
    };
    for (const auto& c : cases) {
        // The null line is turned into empty text first, because a std::string must not be built
        // from a null pointer.
        const RenderScale r = keys::renderScale.read(parsed(c.line ? c.line : ""));
        EXPECT_EQ(r.automatic, c.read.automatic) << (c.line ? c.line : "(none)");
        // The scale counts only when it is not automatic. The row with the null line is automatic,
        // so c.line can be printed inside without the check used elsewhere.
        if (!c.read.automatic) {
            EXPECT_FLOAT_EQ(r.scale, c.read.scale) << c.line;
        }
        EXPECT_EQ(written(keys::renderScale, r), c.written) << (c.line ? c.line : "(none)");
    }
    // The budget is on unless switched off.
    EXPECT_TRUE(keys::frameBudget.read(parsed("")));
    EXPECT_FALSE(keys::frameBudget.read(parsed("frame_budget = off")));
}

} // namespace
