#pragma once
// The pictures of the game's first screens: title, loading pictures and the
// window icon.

#include "tools/assetgen/Raster.h"

#include <string>

namespace kelvane::assetgen {

Raster makeLogo();                   // "materials/logo.png"
Raster makeLoadingPicture(int scale); // 2: "materials/loading.png", 1: "materials/loading-sm.png"
Raster makeIcon(int size);           // window icon, square

// A Windows icon file holding the given PNG-encoded square pictures.
std::string icoFile(const std::string* pngs, const int* sizes, int count);

} // namespace kelvane::assetgen
