/*
 * Holds the complete text of a saved settings file as one constant, each line in the form
 * writeSettingLine() gives it: name, spaced equals sign, value and line feed.
 */
#pragma once
// game.cfg as the configurator saves it after "Load Defaults" on a screen
// larger than 800 by 600, in Ethernet mode.

namespace kelvane {

// The values equal the defaults in SettingsKeys.h except display, whose key falls back to
// full-secondary. The water and foliage words are those of the medium preset, indexes 2 and 1, so
// changing a default or that preset means changing this text too.
inline constexpr const char* kDefaultFile = "render_system = direct3d9\n"
                                            "display = windowed\n"
                                            "window_width = 800\n"
                                            "window_height = 600\n"
                                            "quality = medium\n"
                                            "water = reflectsome\n"
                                            "foliage = trees\n"
                                            "fsaa = off\n"
                                            "wakes = on\n"
                                            "fpslimit = 40\n"
                                            "eeg_source = hovex\n"
                                            "hostname = localhost\n"
                                            "port = 5510\n"
                                            "legacy_compat = off\n"
                                            "round_duration = 120\n"
                                            "sound = on\n";

} // namespace kelvane
