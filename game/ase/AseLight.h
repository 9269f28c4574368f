/*
 * Holds what the light, camera and helper readers find. The settings are owned through pointers
 * that stay null when an object has no settings block or the block was nested too deep, so callers
 * must test them before use.
 */
#pragma once
// Lights, cameras and helper objects.

#include "game/ase/AseObject.h"

#include <memory>
#include <string>

namespace kelvane::ase {

struct LightSettings {
    int timeValue = 0;
    // -1 marks a colour that was not given; the fields that start at 0 cannot show this
    // difference.
    float color[3] = {-1.f, -1.f, -1.f};
    float intensity = 0.f, aspect = 0.f, targetDistance = 0.f, mapBias = 0.f, mapRange = 0.f;
    int mapSize = 0;
    float rayBias = 0.f;
    float hotspot = -1.f, falloff = -1.f;

    void read(File& file);
};

class Light : public Object {
public:
    bool parse(File& file) override;

    std::string type;
    // -1 until parse has run, which then sets it from type.
    int typeCode = -1;
    std::string shadows;
    int shadowCode = -1;
    int useLight = 0;
    std::string spotShape;
    int spotShapeCode = -1;
    int useGlobal = 0, absMapBias = 0, overshoot = 0;
    std::unique_ptr<LightSettings> settings;
};

struct CamSettings {
    int timeValue = 0;
    float nearClip = 0.f, farClip = 0.f, fov = 0.f, targetDistance = 0.f;

    void read(File& file);
};

class Cam : public Object {
public:
    bool parse(File& file) override;

    std::string type;
    int typeCode = -1;
    std::unique_ptr<CamSettings> settings;
};

class HelpObj : public Object {
public:
    bool parse(File& file) override;

    std::string helperClass;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
};

} // namespace kelvane::ase
