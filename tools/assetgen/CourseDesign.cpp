/*
 * Reads the key and value text of a course into a CourseDesign. Numbers and colours go through two
 * strict helpers that throw with the source and key when a value does not parse. A missing key
 * keeps the default from the struct, which is passed in as the fallback, so most defaults are set
 * in the header alone.
 */
#include "tools/assetgen/CourseDesign.h"

#include "settings/SettingsFile.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace kelvane::assetgen {

namespace {

float number(const kelvane::SettingsFile& s, const char* key, float fallback, const std::string& source) {
    if (!s.has(key)) return fallback;
    const std::string text = s.getString(key, "");
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // strtof stops at the first character it cannot use, so "12abc" is refused. Empty text needs
    // its own test, because there the end pointer already rests on the terminator.
    if (text.empty() || *end != '\0') throw std::runtime_error(source + ": " + key + " is not a number: " + text);
    return v;
}

Colour colour(const kelvane::SettingsFile& s, const char* key, Colour fallback, const std::string& source) {
    if (!s.has(key)) return fallback;
    int r = 0, g = 0, b = 0;
    char tail = 0;
    const std::string text = s.getString(key, "");
    // The %c catches leftovers: "10, 20, 30" matches three fields, "10, 20, 30x" four. Trailing
    // blanks still pass.
    if (std::sscanf(text.c_str(), "%d , %d , %d %c", &r, &g, &b, &tail) != 3)
        throw std::runtime_error(source + ": " + key + " is not r, g, b: " + text);
    return rgb(r, g, b);
}

} // namespace

CourseDesign parseCourseDesign(const std::string& text, const std::string& source) {
    kelvane::SettingsFile s;
    s.parse(text);
    CourseDesign d;
    d.name = s.getString("name", "");
    if (d.name.empty()) throw std::runtime_error(source + ": no name");
    // Goes through a float, which holds whole numbers exactly up to 16777216.
    d.seed = static_cast<unsigned>(number(s, "seed", 1, source));
    d.lapLength = number(s, "lap_length", d.lapLength, source);
    d.aspect = number(s, "aspect", d.aspect, source);
    std::istringstream harmonics(s.getString("harmonics", ""));
    std::string item;
    // "0.2 2 0;0.1 3 1" gives two harmonics. No text gives none, which leaves a circle or, with
    // aspect, an ellipse; an empty item between two semicolons throws.
    while (std::getline(harmonics, item, ';')) {
        Harmonic h;
        if (std::sscanf(item.c_str(), "%f %d %f", &h.amplitude, &h.order, &h.phase) != 3)
            throw std::runtime_error(source + ": harmonic is not 'amplitude order phase': " + item);
        d.harmonics.push_back(h);
    }
    d.channel = number(s, "channel", d.channel, source);
    d.beach = number(s, "beach", d.beach, source);
    d.hills = number(s, "hills", d.hills, source);
    d.roughness = number(s, "roughness", d.roughness, source);
    d.island = s.getBool("island", d.island);
    d.lakeDepth = number(s, "lake_depth", d.lakeDepth, source);
    d.sky = s.getString("sky", d.sky);
    // Later code compares against these names and treats any other as day, so a misspelt sky has
    // to stop here.
    if (d.sky != "day" && d.sky != "dusk" && d.sky != "overcast") throw std::runtime_error(source + ": unknown sky " + d.sky);
    d.grass = colour(s, "grass", d.grass, source);
    d.forest = colour(s, "forest", d.forest, source);
    d.rock = colour(s, "rock", d.rock, source);
    d.sand = colour(s, "sand", d.sand, source);
    d.bed = colour(s, "bed", d.bed, source);
    d.snowLine = number(s, "snow_line", d.snowLine, source);
    d.detailMap = s.getBool("detail_map", d.detailMap);
    d.reverse = s.getBool("reverse", d.reverse);
    d.packed = s.getBool("packed", d.packed);
    d.buoys = static_cast<int>(number(s, "buoys", static_cast<float>(d.buoys), source));
    d.ramps = static_cast<int>(number(s, "ramps", static_cast<float>(d.ramps), source));
    d.pathPoints = static_cast<int>(number(s, "path_points", static_cast<float>(d.pathPoints), source));
    // A lap length of zero would shrink the loop to a point, and without path points there would
    // be no loop to measure.
    if (d.pathPoints < 8 || d.lapLength <= 0 || d.channel <= 0) throw std::runtime_error(source + ": path out of range");
    return d;
}

} // namespace kelvane::assetgen
