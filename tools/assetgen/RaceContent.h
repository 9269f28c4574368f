#pragma once
// The race's files: the boat model and its four colourings, the HUD bar
// pictures and the sounds.

#include "tools/assetgen/OutputFolder.h"

namespace kelvane::assetgen {

void writeBoats(OutputFolder& out);
void writeHudBars(OutputFolder& out);
void writeSounds(OutputFolder& out);

} // namespace kelvane::assetgen
