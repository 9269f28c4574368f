/*
 * Reads a material block with its texture maps and sub-materials. Mat::parse starts a Map for a
 * map block and another Mat for a sub-material, and Map::read does the same for generic maps, so
 * both trees are built by recursion, which nested keeps within its limit. Where one key is the
 * start of another, the order of the tests or the helper only keeps them apart.
 */
#include "game/ase/AseMaterial.h"

#include "game/ase/AseBlock.h"
#include "game/ase/AseTokens.h"

namespace kelvane::ase {

// A map's kind is its position here, so the order is tied to the code below: Map::read builds
// generic sub-maps with kind 1, and Mat::parse treats kind 7 apart. The length 12 is repeated in
// both.
const char* const kMapKinds[12] = {"MAP_AMBIENT", "MAP_GENERIC",  "MAP_DIFFUSE", "MAP_SPECULAR",
                                   "MAP_BUMP",    "MAP_SELFILLUM", "MAP_REFLECT", "MAP_SHINE",
                                   "MAP_SHINESTRENGTH", "MAP_OPACITY", "MAP_REFRACT", "MAP_FILTERCOLOR"};

namespace {

// The shorter of two keys, one the start of the other, counts only on lines
// without the longer one.
bool only(const char* line, const char* key, const char* longer) { return has(line, key) && !has(line, longer); }

} // namespace

void Map::read(File& file)
{
    readBlock(file, [this, &file](const char* line) {
        if (readQuoted(line, "*MAP_NAME", name, kNameSet)) return false;
        if (readWord(line, "*MAP_CLASS", mapClass)) return false;
        if (readInts(line, "*MAP_SUBNO", 1, &subNumber)) return false;
        if (readFloats(line, "*MAP_AMOUNT", 1, &amount)) return false;
        // The filter line also contains "*BITMAP". Without this test it would be taken as a bitmap
        // path and not reach the *BITMAP_FILTER key below.
        if (only(line, "*BITMAP", "*BITMAP_FILTER")) {
            readQuoted(line, "*BITMAP", bitmap, kPathSet);
            return false;
        }
        if (readWord(line, "*MAP_TYPE", mapType)) return false;
        if (readFloats(line, "*UVW_U_OFFSET", 1, &uOffset)) return false;
        if (readFloats(line, "*UVW_V_OFFSET", 1, &vOffset)) return false;
        if (readFloats(line, "*UVW_U_TILING", 1, &uTiling)) return false;
        if (readFloats(line, "*UVW_V_TILING", 1, &vTiling)) return false;
        if (readFloats(line, "*UVW_ANGLE", 1, &angle)) return false;
        // The same overlap: a blur offset must not be stored as the blur.
        if (only(line, "*UVW_BLUR", "*UVW_BLUR_OFFSET")) {
            readFloats(line, "*UVW_BLUR", 1, &blur);
            return false;
        }
        if (readFloats(line, "*UVW_BLUR_OFFSET", 1, &blurOffset)) return false;
        // This key and the next fill the same field; if both occur, the later line stands.
        if (readFloats(line, "*UVW_NOUSE_AMT", 1, &noiseAmount)) return false;
        if (readFloats(line, "*UVW_NOISE_AMT", 1, &noiseAmount)) return false;
        if (readFloats(line, "*UVW_NOISE_SIZE", 1, &noiseSize)) return false;
        if (readInts(line, "*UVW_NOISE_LEVEL", 1, &noiseLevel)) return false;
        if (readFloats(line, "*UVW_NOISE_PHASE", 1, &noisePhase)) return false;
        if (readWord(line, "*BITMAP_FILTER", bitmapFilter)) return false;
        if (has(line, "*MAP_GENERIC"))
            return nested(file, [&] {
                auto sub = std::make_unique<Map>(1);
                sub->read(file);
                subMaps.push_back(std::move(sub));
            });
        return false;
    });
    // The range is tested before the lookup, so a kind outside 0 to 11 gives an empty name and not
    // a read past the table.
    kindName = mapKind >= 0 && mapKind < 12 ? kMapKinds[mapKind] : "";
    classCode = wordCode(mapClass, {"Bitmap"});
    mapTypeCode = wordCode(mapType, {"Screen"});
    filterCode = wordCode(bitmapFilter, {"None", "Pyramidal", "SAT"});
}

bool Mat::parse(File& file)
{
    readBlock(file, [this, &file](const char* line) {
        if (readQuoted(line, "*MATERIAL_NAME", name, kNameSet)) return false;
        if (readWord(line, "*MATERIAL_CLASS", matClass)) return false;
        if (readFloats(line, "*MATERIAL_AMBIENT", 3, ambient)) return false;
        if (readFloats(line, "*MATERIAL_DIFFUSE", 3, diffuse)) return false;
        if (readFloats(line, "*MATERIAL_SPECULAR", 3, specular)) return false;
        // A strength line fails this test and goes on to its own key below.
        if (only(line, "*MATERIAL_SHINE", "*MATERIAL_SHINESTRENGTH"))
            {
            readFloats(line, "*MATERIAL_SHINE", 1, &shine);
            return false;
        }
        if (readFloats(line, "*MATERIAL_SHINESTRENGTH", 1, &shineStrength)) return false;
        if (readFloats(line, "*MATERIAL_TRANSPARENCY", 1, &transparency)) return false;
        if (readFloats(line, "*MATERIAL_WIRESIZE", 1, &wireSize)) return false;
        if (readWord(line, "*MATERIAL_SHADING", shading)) return false;
        if (readFloats(line, "*MATERIAL_XP_FALLOFF", 1, &xpFalloff)) return false;
        if (readFloats(line, "*MATERIAL_SELFILLUM", 1, &selfIllum)) return false;
        // The presence of the key is enough; a value after it is not read.
        if (has(line, "*MATERIAL_WIREUNITS")) {
            wireUnits = true;
            return false;
        }
        if (has(line, "*MATERIAL_TWOSIDED")) {
            twoSided = true;
            return false;
        }
        // Must stay behind the tests for *MATERIAL_WIRESIZE and *MATERIAL_WIREUNITS, which contain
        // this key. Those lines have returned by now, so they do not set wire.
        if (has(line, "*MATERIAL_WIRE")) {
            wire = true;
            return false;
        }
        if (readWord(line, "*MATERIAL_FALLOFF", falloff)) return false;
        if (has(line, "*MATERIAL_FACEMAP")) {
            faceMap = true;
            return false;
        }
        if (readWord(line, "*MATERIAL_XP_TYPE", xpType)) return false;
        // The declared number is only stored; it is not compared with subMaterials here.
        if (readInts(line, "*NUMSUBMTLS", 1, &subMaterialCount)) return false;
        if (has(line, "*SUBMATERIAL")) {
            int n = 0;
            readInts(line, "*SUBMATERIAL", 1, &n);
            return nested(file, [&] {
                // The materials of the file's own list are built with false here. A sub-material
                // is kept whatever its parse returns.
                auto sub = std::make_unique<Mat>(n, true);
                sub->parse(file);
                subMaterials.push_back(std::move(sub));
            });
        }
        // The first kind whose key is in the line is taken. For "*MAP_DIFFUSE" kinds 0 and 1 do
        // not match and kind 2 starts the reader; for "*MAP_SHINESTRENGTH" kind 7 is passed over
        // and kind 8 matches.
        for (int kind = 0; kind < 12; ++kind) {
            const std::string key = std::string("*") + kMapKinds[kind];
            // "*MAP_SHINE" is the start of "*MAP_SHINESTRENGTH".
            if (kind == 7 && has(line, "*MAP_SHINESTRENGTH")) continue;
            if (!has(line, key.c_str())) continue;
            return nested(file, [&] {
                auto map = std::make_unique<Map>(kind);
                map->read(file);
                maps.push_back(std::move(map));
            });
        }
        return false;
    });
    return true;
}

} // namespace kelvane::ase
