/*
 * Keeps lights, cameras and helpers as aseObject kinds, each filled by its own parse. The raw
 * words of the export are stored beside the integer codes worked out from them, so an unlisted
 * word is still readable when its code is -1. Settings sit in separate objects that exist only if
 * their block was read.
 */
#pragma once
// Lights, cameras and helper objects.

#include "ase/AseObject.h"

#include <memory>
#include <string>

namespace qvAse {

struct aseLightSettings {
    int timeValue = 0;
    float color[3] = {-1.f, -1.f, -1.f};
    float intensity = 0.f, aspect = 0.f, targetDistance = 0.f, mapBias = 0.f, mapRange = 0.f;
    int mapSize = 0;
    float rayBias = 0.f;
    // These start at -1, unlike the zeros above, so a missing line differs from a stored 0.
    float hotspot = -1.f, falloff = -1.f;

    void read(aseFile& file);
};

class aseLight : public aseObject {
public:
    bool parse(aseFile& file) override;

    std::string type;
    int typeCode = -1;
    std::string shadows;
    int shadowCode = -1;
    int useLight = 0;
    std::string spotShape;
    int spotShapeCode = -1;
    int useGlobal = 0, absMapBias = 0, overshoot = 0;
    // Null when the light had no settings block.
    std::unique_ptr<aseLightSettings> settings;
};

struct aseCamSettings {
    int timeValue = 0;
    float nearClip = 0.f, farClip = 0.f, fov = 0.f, targetDistance = 0.f;

    void read(aseFile& file);
};

class aseCam : public aseObject {
public:
    bool parse(aseFile& file) override;

    std::string type;
    int typeCode = -1;
    std::unique_ptr<aseCamSettings> settings;
};

class aseHelpObj : public aseObject {
public:
    bool parse(aseFile& file) override;

    std::string helperClass;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
};

} // namespace qvAse
