#pragma once
// The root of the export's object classes and the node transform block.

#include <memory>
#include <string>
#include <vector>

namespace kelvane::ase {

class File;

struct Vec3 {
    float x = 0.f, y = 0.f, z = 0.f;
};

class Base {
public:
    virtual ~Base() = default;
};

// One "*NODE_TM" block.
struct NodeTM {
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

    void read(File& file);
};

class Object : public Base {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Reads the object's block from the line after its key through the
    // block's closing line.
    virtual bool parse(File& file) = 0;

    std::string name;
    std::string parent;
    std::vector<std::unique_ptr<NodeTM>> transforms;

protected:
    // The keys every kind shares; each returns true when the line held it.
    bool readName(const char* line);
    bool readParent(const char* line);
    // Returns true when the line opened a transform block that was read.
    bool readTransform(File& file, const char* line);
};

} // namespace kelvane::ase
