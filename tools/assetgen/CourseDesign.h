#pragma once
// One course as described in assets/courses/<name>.cfg: the lake's shape,
// its ground and its sky. Everything else is derived from these numbers.

#include "tools/assetgen/Raster.h"

#include <string>
#include <vector>

namespace kelvane::assetgen {

struct Harmonic {
    float amplitude = 0; // fraction of the mean radius
    int order = 2;       // lobes around the loop
    float phase = 0;     // radians
};

struct CourseDesign {
    std::string name;           // file names: levels/<name>.cfg, terrain/<name>.*
    unsigned seed = 1;
    float lapLength = 6000;     // length of the path in world units
    float aspect = 1.0f;        // x stretch of the loop
    std::vector<Harmonic> harmonics;
    float channel = 150;        // half-width of open water on each side of the path
    float beach = 110;          // width of the rise from water to land
    float hills = 120;          // height of the hills
    float roughness = 0.5f;     // fractal gain of the hills
    bool island = false;        // land inside the loop (else the loop is open water)
    float lakeDepth = 14;
    std::string sky = "day";    // day, dusk or overcast
    Colour grass = rgb(88, 140, 62);
    Colour forest = rgb(46, 92, 44);
    Colour rock = rgb(128, 120, 110);
    Colour sand = rgb(214, 196, 150);
    Colour bed = rgb(92, 84, 60);
    float snowLine = 0;         // height above which snow lies; 0 for none
    bool detailMap = false;
    bool reverse = false;       // "Reverse Spline" on the path node
    bool packed = false;        // course files go into resources/<name>.kva
    int buoys = 10;
    int ramps = 4;
    int pathPoints = 60;
};

// Reads a course description; throws std::runtime_error with the reason
// when a required key is missing or a value does not parse.
CourseDesign parseCourseDesign(const std::string& text, const std::string& source);

} // namespace kelvane::assetgen
