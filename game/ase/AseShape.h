#pragma once
// Spline shapes: "*SHAPEOBJECT" blocks and their "*SHAPE_LINE" sub-blocks.

#include "ase/AseObject.h"

#include <memory>
#include <vector>

namespace qvAse {

struct aseShapeLine {
    explicit aseShapeLine(int i) : index(i) {}
    aseShapeLine(const aseShapeLine&) = delete;
    aseShapeLine& operator=(const aseShapeLine&) = delete;

    int index = 0;
    bool closed = false;
    int vertexCount = 0;
    // Knots and interpolation vertices mixed, in file order.
    std::vector<aseVec3> vertices;
    // Point into `vertices`; a number that names no vertex is left out.
    std::vector<const aseVec3*> knots;
    std::vector<const aseVec3*> interps;
    std::vector<int> knotNumbers;
    std::vector<int> interpNumbers;

    void read(aseFile& file);
};

class aseShape : public aseObject {
public:
    bool parse(aseFile& file) override;

    int lineCount = 0;
    std::vector<std::unique_ptr<aseShapeLine>> lines;
};

} // namespace qvAse
