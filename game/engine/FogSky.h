#pragma once
// The course's fog sky box as the race's weather sees it: found by its node
// type and tinted as one with the fog. The effects' sky box implements it.

#include "game/core/FourCC.h"

#include <irrlicht.h>

namespace kelvane {

constexpr irr::scene::ESCENE_NODE_TYPE kFogSkyBoxType = static_cast<irr::scene::ESCENE_NODE_TYPE>(fourCC("fsky"));

class TintedSky {
public:
    virtual ~TintedSky() = default;
    // Every face's vertices in this colour.
    virtual void setVertexColor(irr::video::SColor colour) = 0;
};

} // namespace kelvane
