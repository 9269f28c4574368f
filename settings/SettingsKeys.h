#pragma once
// Every key of game.cfg and of the course files, declared once with its
// default and the bounds its reader applies. The game and the configurator
// both read through these, and the configurator writes through them: a key
// writes its own line, within its own bound.

#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <string>

#include "settings/SettingsFile.h"

namespace kelvane {

// One line of a settings file as we write it: "name = value" and a line feed.
void writeSettingLine(std::ostream& out, const char* name, const std::string& value);

struct TextKey {
    const char* name;
    const char* fallback;
    std::string read(const SettingsFile& f) const { return f.getString(name, fallback); }
    void write(std::ostream& out, const std::string& value) const { writeSettingLine(out, name, value); }
};

struct FlagKey {
    const char* name;
    bool fallback;
    bool read(const SettingsFile& f) const { return f.getBool(name, fallback); }
    // With the caller's default, such as a quality preset's.
    bool read(const SettingsFile& f, bool preset) const { return f.getBool(name, preset); }
    void write(std::ostream& out, bool on) const { writeSettingLine(out, name, on ? "on" : "off"); }
};

struct UnsignedKey {
    enum class Bound {
        None,
        Clamp,             // values outside [min, max] move to the nearest bound
        BelowMinIsDefault  // values below min give the default
    };
    const char* name;
    std::uint32_t fallback;
    Bound bound;
    std::uint32_t min;
    std::uint32_t max;

    std::uint32_t bounded(std::uint32_t v) const
    {
        switch (bound) {
        case Bound::Clamp: return v < min ? min : (v > max ? max : v);
        case Bound::BelowMinIsDefault: return v < min ? fallback : v;
        case Bound::None: break;
        }
        return v;
    }
    std::uint32_t readRaw(const SettingsFile& f) const { return f.getUnsigned(name, fallback); }
    std::uint32_t read(const SettingsFile& f) const { return bounded(readRaw(f)); }
    // Written as its reader would take it, so the file says what the game does.
    void write(std::ostream& out, std::uint32_t value) const { writeSettingLine(out, name, std::to_string(bounded(value))); }
};

// The words of a choice key, in the order of its enum: the choice's number
// is the word's index (and the Configurator's radio button or list entry).
// Plain enums over int, so that the number reads where a number is shown.
enum QualityLevel : int {
    kQualityLow = 0,
    kQualityMedium = 1,
    kQualityHigh = 2,
    kCustomQuality = 3  // the Configurator's "Custom ...": no preset; no word of its own
};
enum WaterQuality : int { kWaterSimple = 0, kWaterNoReflect = 1, kWaterReflectSome = 2, kWaterReflectAll = 3 };
enum FoliageLevel : int { kFoliageSimple = 0, kFoliageTrees = 1, kFoliageAll = 2 };

inline constexpr const char* kQualityWords[] = {"low", "medium", "high"};
inline constexpr const char* kWaterWords[] = {"simple", "noreflect", "reflectsome", "reflectall"};
inline constexpr const char* kFoliageWords[] = {"simple", "trees", "all"};

template <typename Choice>
struct ChoiceKey {
    const char* name;
    const char* const* words;
    int count;

    // The index of the value's word; `fallback` (which need not be an index)
    // when the key is absent, empty or none of the words.
    int read(const SettingsFile& f, int fallback) const { return f.getChoice(name, words, count, fallback); }
    Choice read(const SettingsFile& f, Choice fallback) const
    {
        return static_cast<Choice>(read(f, static_cast<int>(fallback)));
    }
    // The choice of an index from a control; an index past either end is
    // the nearest choice, as it is written.
    Choice at(int index) const { return static_cast<Choice>(index < 0 ? 0 : index >= count ? count - 1 : index); }
    const char* word(Choice c) const { return words[at(c)]; }
    // The word of `index`; an index past either end writes the nearest word.
    void write(std::ostream& out, int index) const { writeSettingLine(out, name, words[at(index)]); }
    void write(std::ostream& out, Choice c) const { write(out, static_cast<int>(c)); }
};

// `render_system`. This platform has no Direct3D: Direct3D 9 (the default)
// stands for the best driver with a retry in software, Direct3D 8 (also any
// word that is none of these) for the software renderer.
enum class Renderer { Direct3D8, Direct3D9, OpenGL };
// `display`: where the game's window goes. Full-coords only comes from the
// host's launch words (a rectangle in `display_size`).
enum class DisplayMode { Windowed, FullPrimary, FullSecondary, FullCoords };

template <typename Choice>
struct ChoiceWord {
    Choice choice;
    const char* word;
};

// A text key that names one of a few choices: each word stands for its
// choice, any other text (the empty one too) for `other`; an absent key
// reads as the word of `fallback`.
template <typename Choice, int Count>
struct WordKey {
    const char* name;
    Choice fallback;
    Choice other;
    ChoiceWord<Choice> words[Count];

    // The text as it stands, with the word of `fallback` for an absent key.
    std::string read(const SettingsFile& f) const { return f.getString(name, word(fallback)); }
    Choice choice(const SettingsFile& f) const { return choiceOf(read(f)); }
    // The same key read with another reader's defaults.
    Choice choice(const SettingsFile& f, Choice absent, Choice otherText) const
    {
        return choiceOf(f.getString(name, word(absent)), otherText);
    }
    Choice choiceOf(const std::string& text) const { return choiceOf(text, other); }
    Choice choiceOf(const std::string& text, Choice otherText) const
    {
        for (const ChoiceWord<Choice>& w : words)
            if (text == w.word) return w.choice;
        return otherText;
    }
    const char* word(Choice c) const
    {
        for (const ChoiceWord<Choice>& w : words)
            if (w.choice == c) return w.word;
        return "";
    }
    void write(std::ostream& out, Choice c) const { writeSettingLine(out, name, word(c)); }
};

// `render_scale`: the 3D scene's size over the screen's (the HUD is always
// drawn at the screen's): "auto", the frame budget's choice, or a fixed
// number from 0.5 to 1.0.
struct RenderScale {
    bool automatic = true;
    float scale = 1.f;  // when not automatic
    bool operator==(const RenderScale& o) const { return automatic == o.automatic && (automatic || scale == o.scale); }
};

struct RenderScaleKey {
    const char* name;
    static constexpr float kMin = 0.5f, kMax = 1.f;
    // "auto" for an absent key, "auto" itself and any text that is no number;
    // a number is held to kMin..kMax.
    RenderScale read(const SettingsFile& f) const;
    void write(std::ostream& out, const RenderScale& value) const;
};

namespace keys {
using B = UnsignedKey::Bound;
inline constexpr const char* kGameCfg = "game.cfg";

inline constexpr WordKey<Renderer, 3> renderSystem{"render_system", Renderer::Direct3D9, Renderer::Direct3D8,
                                                   {{Renderer::Direct3D8, "direct3d8"},
                                                    {Renderer::Direct3D9, "direct3d9"},
                                                    {Renderer::OpenGL, "opengl"}}};
inline constexpr WordKey<DisplayMode, 4> display{"display", DisplayMode::FullSecondary, DisplayMode::FullSecondary,
                                                 {{DisplayMode::Windowed, "windowed"},
                                                  {DisplayMode::FullPrimary, "full-primary"},
                                                  {DisplayMode::FullSecondary, "full-secondary"},
                                                  {DisplayMode::FullCoords, "full-coords"}}};
inline constexpr TextKey displaySize{"display_size", ""};
inline constexpr UnsignedKey windowWidth{"window_width", 800, B::BelowMinIsDefault, 640, 0};
inline constexpr UnsignedKey windowHeight{"window_height", 600, B::BelowMinIsDefault, 480, 0};
inline constexpr FlagKey fsaa{"fsaa", false};
inline constexpr FlagKey sound{"sound", true};
inline constexpr UnsignedKey fpsLimit{"fpslimit", 40, B::Clamp, 10, 60};
inline constexpr ChoiceKey<QualityLevel> quality{"quality", kQualityWords, std::size(kQualityWords)};
inline constexpr FlagKey wakes{"wakes", true};
inline constexpr ChoiceKey<WaterQuality> water{"water", kWaterWords, std::size(kWaterWords)};
inline constexpr ChoiceKey<FoliageLevel> foliage{"foliage", kFoliageWords, std::size(kFoliageWords)};
inline constexpr RenderScaleKey renderScale{"render_scale"};
inline constexpr FlagKey frameBudget{"frame_budget", true};
inline constexpr UnsignedKey roundDuration{"round_duration", 120, B::Clamp, 60, 600};
inline constexpr TextKey eegSource{"eeg_source", "hovex"};
inline constexpr TextKey hovexDatafile{"hovex_datafile", ""};
inline constexpr FlagKey legacyCompat{"legacy_compat", false};
inline constexpr UnsignedKey commPort{"comm_port", 0, B::None, 0, 0};
inline constexpr TextKey hostname{"hostname", "localhost"};
inline constexpr UnsignedKey port{"port", 5510, B::None, 0, 0};
// The session record: on by default; its folder (empty: records/ beside the
// game, or in the user's state folder); the per-frame values (large: off).
inline constexpr FlagKey records{"records", true};
inline constexpr TextKey recordsDir{"records_dir", ""};
inline constexpr FlagKey recordsValues{"records_values", false};
// The operator page (a status page for the therapist's browser): 0 is off.
inline constexpr UnsignedKey operatorPort{"operator_port", 0, B::None, 0, 0};
// Loopback unless set; any other address needs operator_token.
inline constexpr TextKey operatorBind{"operator_bind", "127.0.0.1"};
inline constexpr TextKey operatorToken{"operator_token", ""};
// Course files.
inline constexpr TextKey terrain{"terrain", "level0.irr"};
inline constexpr TextKey grassTexture{"grass_texture", "materials/grass.png"};
} // namespace keys

// The graphics quality after the presets and the per-key overrides.
struct GraphicsQuality {
    QualityLevel quality = kQualityMedium;
    WaterQuality water = kWaterReflectSome;
    FoliageLevel foliage = kFoliageTrees;
    bool wakes = true;
    bool fsaa = false;
    // How the picture is made, never what it shows: the wakes' buffer is the
    // scene's size divided by this (1 draws them straight into the scene),
    // and the water's two mirror images are this many pixels square.
    int wakeDivisor = 2;
    int waterImageSize = 256;
};

// The preset of one quality level, before any per-key override (any level
// but low, medium and high gives medium's).
GraphicsQuality qualityPreset(QualityLevel quality);
GraphicsQuality readGraphicsQuality(const SettingsFile& cfg);

} // namespace kelvane
