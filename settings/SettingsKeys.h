#pragma once
// Every key of game.cfg and of the course files, declared once with its
// default and the bounds its reader applies. The game and the configurator
// both read through these, and the configurator writes through them: a key
// writes its own line, within its own bound.

#include <cstdint>
#include <iosfwd>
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

struct ChoiceKey {
    const char* name;
    const char* const* words;
    int count;
    int read(const SettingsFile& f, int fallback) const { return f.getChoice(name, words, count, fallback); }
    // The word of `index`; an index past either end writes the nearest word.
    void write(std::ostream& out, int index) const
    {
        writeSettingLine(out, name, words[index < 0 ? 0 : index >= count ? count - 1 : index]);
    }
};

extern const char* const kQualityWords[3];
extern const char* const kWaterWords[4];
extern const char* const kFoliageWords[3];
extern const char* const kDisplayWords[4];

namespace keys {
using B = UnsignedKey::Bound;
inline constexpr const char* kGameCfg = "game.cfg";

inline constexpr TextKey renderSystem{"render_system", "direct3d9"};
inline constexpr TextKey display{"display", "full-secondary"};
inline constexpr TextKey displaySize{"display_size", ""};
inline constexpr UnsignedKey windowWidth{"window_width", 800, B::BelowMinIsDefault, 640, 0};
inline constexpr UnsignedKey windowHeight{"window_height", 600, B::BelowMinIsDefault, 480, 0};
inline constexpr FlagKey fsaa{"fsaa", false};
inline constexpr FlagKey sound{"sound", true};
inline constexpr UnsignedKey fpsLimit{"fpslimit", 40, B::Clamp, 10, 60};
inline constexpr ChoiceKey quality{"quality", kQualityWords, 3};
inline constexpr FlagKey wakes{"wakes", true};
inline constexpr ChoiceKey water{"water", kWaterWords, 4};
inline constexpr ChoiceKey foliage{"foliage", kFoliageWords, 3};
inline constexpr UnsignedKey roundDuration{"round_duration", 120, B::Clamp, 60, 600};
inline constexpr TextKey eegSource{"eeg_source", "hovex"};
inline constexpr TextKey hovexDatafile{"hovex_datafile", ""};
inline constexpr FlagKey legacyCompat{"legacy_compat", false};
inline constexpr UnsignedKey commPort{"comm_port", 0, B::None, 0, 0};
inline constexpr TextKey hostname{"hostname", "localhost"};
inline constexpr UnsignedKey port{"port", 5510, B::None, 0, 0};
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
    int quality = 1;  // 0 low, 1 medium, 2 high
    int water = 2;    // index into kWaterWords
    int foliage = 1;  // index into kFoliageWords
    bool wakes = true;
    bool fsaa = false;
};

// The preset of one quality level, before any per-key override.
GraphicsQuality qualityPreset(int quality);
GraphicsQuality readGraphicsQuality(const SettingsFile& cfg);

// The process-wide record, filled once by game initialisation.
GraphicsQuality& graphicsQuality();

} // namespace kelvane
