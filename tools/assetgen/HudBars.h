#pragma once
// The HUD bar pictures: glossy tubes with a dark rim, so that both the fill
// and the marker drawn across it read over a bright sky and a dark lake.
//
// Side bars stand upright: top cap, middle piece (repeated downwards) and
// bottom cap, 40 wide; the marker runs across x 13..28. The target bar lies
// along the bottom: left cap, middle piece (repeated sideways) and right
// cap, 64 high; its tube fills rows 25 to 63, where the markers and the
// point counter are drawn.

#include "tools/assetgen/Raster.h"

#include <string>
#include <utility>
#include <vector>

namespace kelvane::assetgen {

struct SideBarColour {
    std::string name; // file prefix: "purple", "yellow", "green", "blue"
    Colour light, deep;
};

std::vector<SideBarColour> sideBarColours();   // purple, yellow
std::vector<SideBarColour> targetBarColours(); // green, blue

using NamedPictures = std::vector<std::pair<std::string, Raster>>;
NamedPictures sideBarPictures(const SideBarColour& colour);   // "top", "middle", "bottom"
NamedPictures targetBarPictures(const SideBarColour& colour); // "left", "middle", "right"

constexpr int kSideBarWidth = 40;
constexpr int kTargetBarHeight = 64;
constexpr int kTargetBarTubeTop = 25;

} // namespace kelvane::assetgen
