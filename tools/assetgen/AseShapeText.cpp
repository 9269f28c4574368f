/*
 * Turns a list of points into the text of a scene export holding one closed shape. A fixed scene
 * header comes first, then the shape's node with an identity transform, so the points keep their
 * coordinates, and finally one line per vertex.
 */
#include "tools/assetgen/AseShapeText.h"

#include <cstdio>

namespace kelvane::assetgen {

std::string aseShapeText(const std::vector<Point>& points, const std::string& shapeName, const std::string& comment) {
    std::string out;
    char line[256];
    auto add = [&](const char* text) { out += text; };
    std::snprintf(line, sizeof line, "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"%s\"\n", comment.c_str());
    add(line);
    add("*SCENE {\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME 100\n\t*SCENE_FRAMESPEED 30\n\t*SCENE_TICKSPERFRAME 160\n}\n");
    std::snprintf(line, sizeof line, "*SHAPEOBJECT {\n\t*NODE_NAME \"%s\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"%s\"\n", shapeName.c_str(), shapeName.c_str());
    add(line);
    add("\t\t*INHERIT_POS 0 0 0\n\t\t*INHERIT_ROT 0 0 0\n\t\t*INHERIT_SCL 0 0 0\n");
    add("\t\t*TM_ROW0 1.0000\t0.0000\t0.0000\n\t\t*TM_ROW1 0.0000\t1.0000\t0.0000\n");
    add("\t\t*TM_ROW2 0.0000\t0.0000\t1.0000\n\t\t*TM_ROW3 0.0000\t0.0000\t0.0000\n");
    add("\t\t*TM_POS 0.0000\t0.0000\t0.0000\n\t\t*TM_ROTAXIS 0.0000\t0.0000\t0.0000\n\t\t*TM_ROTANGLE 0.0000\n");
    add("\t\t*TM_SCALE 1.0000\t1.0000\t1.0000\n\t\t*TM_SCALEAXIS 0.0000\t0.0000\t0.0000\n\t\t*TM_SCALEAXISANG 0.0000\n\t}\n");
    add("\t*SHAPE_LINECOUNT 1\n\t*SHAPE_LINE 0 {\n\t\t*SHAPE_CLOSED\n");
    std::snprintf(line, sizeof line, "\t\t*SHAPE_VERTEXCOUNT %zu\n", points.size());
    add(line);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Points 0, 3 and 6 are knots and the two after each are interpolation vertices. As the
        // shape is closed, the number of points should be a multiple of three: with 7 points, knot
        // 6 would be followed directly by knot 0.
        std::snprintf(line, sizeof line, "\t\t*SHAPE_VERTEX_%s %zu\t%.4f\t%.4f\t0.0000\n", i % 3 == 0 ? "KNOT" : "INTERP", i,
                      points[i].x, points[i].y);
        add(line);
    }
    add("\t}\n}\n");
    return out;
}

} // namespace kelvane::assetgen
