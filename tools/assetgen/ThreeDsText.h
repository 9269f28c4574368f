#pragma once
// A mesh as a minimal 3D Studio file (one object, positions, texture
// coordinates and faces), the format the game loads its ramp from.

#include "tools/assetgen/MeshData.h"

#include <string>

namespace kelvane::assetgen {

// The engine's reader swaps y and z, reverses each face and flips v; this
// writes the inverse, so that the loaded mesh is `mesh` (its normals are
// recomputed from the faces by the reader).
std::string threeDsFile(const MeshData& mesh, const std::string& objectName);

} // namespace kelvane::assetgen
