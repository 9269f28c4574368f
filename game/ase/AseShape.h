#pragma once
// Spline shapes: "*SHAPEOBJECT" blocks and their "*SHAPE_LINE" sub-blocks.

#include "game/ase/AseObject.h"

#include <memory>
#include <vector>

namespace kelvane::ase {

struct ShapeLine {
    explicit ShapeLine(int i) : index(i) {}
    ShapeLine(const ShapeLine&) = delete;
    ShapeLine& operator=(const ShapeLine&) = delete;

    int index = 0;
    bool closed = false;
    int vertexCount = 0;
    // Knots and interpolation vertices mixed, in file order.
    std::vector<Vec3> vertices;
    // Point into `vertices`; a number that names no vertex is left out.
    std::vector<const Vec3*> knots;
    std::vector<const Vec3*> interps;
    std::vector<int> knotNumbers;
    std::vector<int> interpNumbers;

    void read(File& file);
};

class Shape : public Object {
public:
    bool parse(File& file) override;

    int lineCount = 0;
    std::vector<std::unique_ptr<ShapeLine>> lines;
};

} // namespace kelvane::ase
