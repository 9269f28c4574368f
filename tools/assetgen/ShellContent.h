#pragma once
// The files the game shell reads: fonts, title and loading pictures, icon.

#include "tools/assetgen/OutputFolder.h"

namespace kelvane::assetgen {

void writeFonts(OutputFolder& out);
void writeTitlePictures(OutputFolder& out);

} // namespace kelvane::assetgen
