#pragma once
// A 3ds Max ASCII scene export read from memory. Construct, load once, read
// the lists, destroy. Problems are reported on the output stream (standard
// output unless told otherwise); reading always goes on to the end.

#include "ase/AseGroup.h"
#include "ase/AseMaterial.h"
#include "ase/AseStream.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace qvAse {

enum : int {
    ASE_SCENE = 1,
    ASE_MATERIALS = 2,
    ASE_GROUPS = 4,
    ASE_GEOMS = 8,
    ASE_SHAPES = 16,
    ASE_LIGHTS = 32,
    ASE_CAMERAS = 64,
};

class aseFile {
public:
    // Blocks nested deeper than this are read as plain lines.
    static constexpr int kMaxNesting = 64;

    aseFile();
    explicit aseFile(std::ostream& out);
    aseFile(const aseFile&) = delete;
    aseFile& operator=(const aseFile&) = delete;
    ~aseFile();

    // false when the text is missing, the export version cannot be
    // determined, or a group reported a failure.
    bool load(const char* text, std::size_t size, int flags);
    bool load(const std::string& text, int flags) { return load(text.data(), text.size(), flags); }

    std::size_t shapeCount() const { return objects.shapes.size(); }
    const aseShape* getShape(std::size_t index) const
    {
        return index < objects.shapes.size() ? objects.shapes[index].get() : nullptr;
    }

    float version = 0.f;
    std::string comment;
    std::unique_ptr<aseSceneInfo> scene;
    std::vector<std::unique_ptr<aseMat>> materials;
    std::vector<std::unique_ptr<aseGroup>> groups;
    // Top-level geometry, shapes, lights and cameras; `objects.all` also
    // lists the materials, in reading order.
    aseObjectLists objects;

    // For the block readers.
    aseStream& stream() { return stream_; }
    std::ostream& out() { return *out_; }
    bool enterNested();
    void leaveNested() { --nesting_; }

private:
    bool readMaterialList();

    aseStream stream_;
    std::ostream* out_;
    int nesting_ = 0;
};

} // namespace qvAse
