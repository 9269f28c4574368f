/*
 * Reads lights, cameras and helper objects, each from one block. A parse method goes through the
 * object's own lines, hands the transform to readTransform and, for lights and cameras, the
 * settings block to a second reader. Words such as the light type are kept as text, and codes are
 * worked out from them once the block has ended. The parse methods return true whatever they find,
 * so a missing key shows only as a default value.
 */
#include "game/ase/AseLight.h"

#include "game/ase/AseBlock.h"
#include "game/ase/AseTokens.h"

namespace kelvane::ase {

void LightSettings::read(File& file)
{
    readBlock(file, [this](const char* line) {
        if (readInts(line, "*TIMEVALUE", 1, &timeValue)) return false;
        if (readFloats(line, "*LIGHT_COLOR", 3, color)) return false;
        if (readFloats(line, "*LIGHT_INTENS", 1, &intensity)) return false;
        if (readFloats(line, "*LIGHT_ASPECT", 1, &aspect)) return false;
        if (readFloats(line, "*LIGHT_HOTSPOT", 1, &hotspot)) return false;
        if (readFloats(line, "*LIGHT_FALLOFF", 1, &falloff)) return false;
        if (readFloats(line, "*LIGHT_TDIST", 1, &targetDistance)) return false;
        if (readFloats(line, "*LIGHT_MAPBIAS", 1, &mapBias)) return false;
        if (readFloats(line, "*LIGHT_MAPRANGE", 1, &mapRange)) return false;
        if (readInts(line, "*LIGHT_MAPSIZE", 1, &mapSize)) return false;
        // The last key needs no test of its result, since false is returned either way: no line
        // here has a reader that consumes a sub-block.
        readFloats(line, "*LIGHT_RAYBIAS", 1, &rayBias);
        return false;
    });
}

bool Light::parse(File& file)
{
    readBlock(file, [this, &file](const char* line) {
        if (readName(line) || readParent(line)) return false;
        if (readWord(line, "*LIGHT_TYPE", type)) return false;
        // The result goes straight to readBlock, which takes one off its depth on true, so
        // readTransform must return true only when it has consumed the block up to its closing
        // line.
        if (has(line, "*NODE_TM")) return readTransform(file, line);
        if (readWord(line, "*LIGHT_SHADOWS", shadows)) return false;
        if (readInts(line, "*LIGHT_USELIGHT", 1, &useLight)) return false;
        if (readWord(line, "*LIGHT_SPOTSHAPE", spotShape)) return false;
        if (readInts(line, "*LIGHT_USEGLOBAL", 1, &useGlobal)) return false;
        if (readInts(line, "*LIGHT_ABSMAPBIAS", 1, &absMapBias)) return false;
        if (readInts(line, "*LIGHT_OVERSHOOT", 1, &overshoot)) return false;
        if (has(line, "*LIGHT_SETTINGS"))
            return nested(file, [&] {
                // Lines of sub-blocks without a reader also come through here, so a settings block
                // inside one of them replaces the settings read before. The last one stands.
                settings = std::make_unique<LightSettings>();
                settings->read(file);
            });
        return false;
    });
    // Done after the block so that the codes follow the final words, wherever their lines stood.
    typeCode = wordCode(type, {"Omni", "Target", "Free", "Directional"});
    shadowCode = wordCode(shadows, {"Off", "Raytraced"});
    spotShapeCode = wordCode(spotShape, {"Circle"});
    return true;
}

void CamSettings::read(File& file)
{
    readBlock(file, [this](const char* line) {
        if (readInts(line, "*TIMEVALUE", 1, &timeValue)) return false;
        if (readFloats(line, "*CAMERA_NEAR", 1, &nearClip)) return false;
        if (readFloats(line, "*CAMERA_FAR", 1, &farClip)) return false;
        if (readFloats(line, "*CAMERA_FOV", 1, &fov)) return false;
        readFloats(line, "*CAMERA_TDIST", 1, &targetDistance);
        return false;
    });
}

bool Cam::parse(File& file)
{
    readBlock(file, [this, &file](const char* line) {
        if (readName(line) || readParent(line)) return false;
        if (readWord(line, "*CAMERA_TYPE", type)) return false;
        if (has(line, "*NODE_TM")) return readTransform(file, line);
        if (has(line, "*CAMERA_SETTINGS"))
            return nested(file, [&] {
                settings = std::make_unique<CamSettings>();
                settings->read(file);
            });
        return false;
    });
    // The word list differs from the one for lights, so a camera's code must not be compared with
    // a light's.
    typeCode = wordCode(type, {"Target", "Free"});
    return true;
}

bool HelpObj::parse(File& file)
{
    readBlock(file, [this, &file](const char* line) {
        if (readName(line) || readParent(line)) return false;
        if (readQuoted(line, "*HELPER_CLASS", helperClass, kPathSet)) return false;
        if (has(line, "*NODE_TM")) return readTransform(file, line);
        if (readFloats(line, "*BOUNDINGBOX_MIN", 3, boundsMin)) return false;
        // The two bounds are read from separate lines; if one is missing it stays at 0 while the
        // other is set.
        readFloats(line, "*BOUNDINGBOX_MAX", 3, boundsMax);
        return false;
    });
    return true;
}

} // namespace kelvane::ase
