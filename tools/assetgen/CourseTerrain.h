#pragma once
// The geometry of one course: the path loop, the height field of the lake
// and its shores, and the pictures painted from it. The water is the plane
// y = 0: the lake bed lies below it, the shores rise above it.

#include "tools/assetgen/CourseDesign.h"
#include "tools/assetgen/MeshData.h"
#include "tools/assetgen/Raster.h"
#include "tools/assetgen/Shapes.h"

#include <vector>

namespace kelvane::assetgen {

// The racing line: `design.pathPoints` points evenly spaced along a closed
// loop of `design.lapLength`, as (world x, world z).
std::vector<Point> coursePath(const CourseDesign& design);
// The same loop, finely sampled (for distances and placements).
std::vector<Point> densePath(const std::vector<Point>& path, float step);
float loopLength(const std::vector<Point>& loop);
// Point at `fraction` (0..1) of the loop's length and the unit direction there.
Point pointAlong(const std::vector<Point>& loop, float fraction, Point* direction = nullptr);

class HeightField {
public:
    HeightField(float minX, float minZ, float extent, int samples);
    int samples() const { return samples_; }
    float minX() const { return minX_; }
    float minZ() const { return minZ_; }
    float extent() const { return extent_; }
    float spacing() const { return extent_ / (samples_ - 1); }
    float& at(int i, int j) { return h_[static_cast<std::size_t>(j) * samples_ + i]; }
    float at(int i, int j) const { return h_[static_cast<std::size_t>(j) * samples_ + i]; }
    float heightAt(float x, float z) const; // bilinear, clamped to the field
    // The height of the grid mesh's own triangles there (clamped to the
    // field), which is the ground the game finds.
    float surfaceAt(float x, float z) const;
    Vec3 normalAt(float x, float z) const;

private:
    float minX_, minZ_, extent_;
    int samples_;
    std::vector<float> h_;
};

// Lake bed along the path, shores beyond `design.channel`, hills behind.
HeightField makeHeightField(const CourseDesign& design, const std::vector<Point>& dense);
// Grid mesh over the field with texture coordinates 0..1 over its extent.
MeshData terrainMesh(const HeightField& field);
// Colour picture of the ground with the sun's light baked in, `size` square.
Raster paintGround(const CourseDesign& design, const HeightField& field, int size);
// Tiling grey detail texture, 128 = no change (the detail map adds it signed).
Raster detailTexture(unsigned seed, int size);

// Sun direction for a sky (towards the sun).
Vec3 sunDirection(const CourseDesign& design);
// The way towards the sun under a sky ("day", "dusk" or "overcast").
Vec3 skySun(const std::string& sky);

} // namespace kelvane::assetgen
