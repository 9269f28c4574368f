#pragma once
// Round shapes turned about the y axis (buoys and similar props).

#include "tools/assetgen/MeshData.h"

#include <vector>

namespace kelvane::assetgen {

struct ProfilePoint {
    float radius, y;
};

// Turns the profile (listed bottom to top) about the y axis in `segments`
// steps. u runs once around, v along the profile from the top (0) to the
// bottom (1), proportional to its length.
MeshData lathe(const std::vector<ProfilePoint>& profile, int segments);

} // namespace kelvane::assetgen
