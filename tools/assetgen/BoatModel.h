#pragma once
// The racing boat: a low-poly speedboat (hull, deck, cockpit, windscreen,
// engine cowl) and the texture layout its coordinates follow.
//
// Size and place fit the race set-up: the boat's origin is on its
// waterline (its group rides on the water); it is 20 long and 7 wide
// (boats run 15 apart), bow towards -z, the direction of travel.

#include "tools/assetgen/MeshData.h"
#include "tools/assetgen/Raster.h"

namespace kelvane::assetgen {

MeshData boatMesh();

// Texture regions (u and v from 0 to 1, v = 0 at the top of the picture).
struct BoatTextureLayout {
    // Sides: u along the boat, v down from the gunwale. The starboard (+x)
    // side uses the upper band; the port side the lower one, painted mirrored
    // so that its number and stripe read the right way round too.
    static constexpr float kHullTop = 0.0f, kHullBottom = 0.5f;
    static constexpr float kDeckTop = 0.5f, kDeckBottom = 0.84f;     // deck from above: u along the boat, v across
    static constexpr float kTrimTop = 0.86f, kTrimBottom = 1.0f;     // cockpit, seats, cowl, transom, glass
};

struct BoatColours {
    Colour main;
    Colour accent;
};

// One boat's picture for that layout (square, `size` pixels).
Raster paintBoat(const BoatColours& colours, int number, int size);

} // namespace kelvane::assetgen
