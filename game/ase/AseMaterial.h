/*
 * Holds a parsed material as a tree of owned nodes: a Mat owns its maps and further Mat objects,
 * and a Map can own further Maps. Each node fills its own fields from a File, through parse or
 * read. Destroying the root Mat frees the whole tree.
 */
#pragma once
// Materials, sub-materials and their maps.

#include "game/ase/AseObject.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvane::ase {

// Deleting the copies also leaves the type without implicit moves, so a Map keeps its address for
// life and changes hands only through its unique_ptr.
struct Map {
    explicit Map(int kind) : mapKind(kind) {}
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    std::string name;
    std::string kindName;
    int mapKind = 0;
    std::string mapClass;
    int classCode = -1;
    int subNumber = 0;
    float amount = 0.f;
    std::string bitmap;
    std::string mapType;
    int mapTypeCode = -1;
    float uOffset = -1.f, vOffset = -1.f, uTiling = -1.f, vTiling = -1.f;
    float angle = -1.f, blur = -1.f, blurOffset = -1.f;
    float noiseAmount = -1.f, noiseSize = -1.f;
    int noiseLevel = -1;
    float noisePhase = -1.f;
    std::string bitmapFilter;
    int filterCode = -1;
    std::vector<std::unique_ptr<Map>> subMaps;

    void read(File& file);
};

class Mat : public Object {
public:
    Mat(int number, bool isSub) : number(number), isSubMaterial(isSub) {}
    bool parse(File& file) override;

    int number = 0;
    bool isSubMaterial = false;
    int subMaterialCount = 0;
    std::string matClass;
    // The -1 starting values stay distinct from 0, which toFloat returns for text that is not a
    // number.
    float ambient[3] = {-1.f, -1.f, -1.f};
    float diffuse[3] = {-1.f, -1.f, -1.f};
    float specular[3] = {-1.f, -1.f, -1.f};
    float shine = -1.f, shineStrength = -1.f, transparency = -1.f, wireSize = -1.f;
    std::string shading;
    float xpFalloff = -1.f, selfIllum = -1.f;
    bool wireUnits = false, twoSided = false, wire = false;
    std::string falloff;
    bool faceMap = false;
    std::string xpType;
    std::vector<std::unique_ptr<Map>> maps;
    std::vector<std::unique_ptr<Mat>> subMaterials;
};

// The twelve map kinds, in the order of their kind numbers 0..11.
extern const char* const kMapKinds[12];

} // namespace kelvane::ase
