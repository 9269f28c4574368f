#pragma once
// The root of the export's object classes and the node transform block.

#include <memory>
#include <string>
#include <vector>

namespace qvAse {

class aseFile;

struct aseVec3 {
    float x = 0.f, y = 0.f, z = 0.f;
};

class aseBase {
public:
    virtual ~aseBase() = default;
};

// One "*NODE_TM" block.
struct aseNodeTM {
    std::string name;
    int inheritPos[3] = {};
    int inheritRot[3] = {};
    int inheritScl[3] = {};
    float row0[3] = {}, row1[3] = {}, row2[3] = {}, row3[3] = {};
    float pos[3] = {};
    float rotAxis[3] = {};
    float rotAngle = 0.f;
    float scale[3] = {};
    float scaleAxis[3] = {};
    float scaleAxisAngle = 0.f;

    void read(aseFile& file);
};

class aseObject : public aseBase {
public:
    aseObject() = default;
    aseObject(const aseObject&) = delete;
    aseObject& operator=(const aseObject&) = delete;

    // Reads the object's block from the line after its key through the
    // block's closing line.
    virtual bool parse(aseFile& file) = 0;

    std::string name;
    std::string parent;
    std::vector<std::unique_ptr<aseNodeTM>> transforms;

protected:
    // The keys every kind shares; each returns true when the line held it.
    bool readName(const char* line);
    bool readParent(const char* line);
    // Returns true when the line opened a transform block that was read.
    bool readTransform(aseFile& file, const char* line);
};

} // namespace qvAse
