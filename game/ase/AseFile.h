#pragma once
// A 3ds Max ASCII scene export read from memory. Construct, load once, read
// the lists, destroy. Problems are reported on the output stream (standard
// output unless told otherwise); reading always goes on to the end.

#include "game/ase/AseGroup.h"
#include "game/ase/AseMaterial.h"
#include "game/ase/AseStream.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kelvane::ase {

// Which kinds of top-level block `File::load` reads.
enum Blocks : int {
    kScene = 1,
    kMaterials = 2,
    kGroups = 4,
    kGeoms = 8,
    kShapes = 16,
    kLights = 32,
    kCameras = 64,
};

class File {
public:
    // Blocks nested deeper than this are read as plain lines.
    static constexpr int kMaxNesting = 64;

    File();
    explicit File(std::ostream& out);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // false when the text is missing, the export version cannot be
    // determined, or a group reported a failure.
    bool load(const char* text, std::size_t size, int flags);
    bool load(const std::string& text, int flags) { return load(text.data(), text.size(), flags); }

    std::size_t shapeCount() const { return objects.shapes.size(); }
    const Shape* getShape(std::size_t index) const
    {
        return index < objects.shapes.size() ? objects.shapes[index].get() : nullptr;
    }

    float version = 0.f;
    std::string comment;
    std::unique_ptr<SceneInfo> scene;
    std::vector<std::unique_ptr<Mat>> materials;
    std::vector<std::unique_ptr<Group>> groups;
    // Top-level geometry, shapes, lights and cameras; `objects.all` also
    // lists the materials, in reading order.
    ObjectLists objects;

    // For the block readers.
    Stream& stream() { return stream_; }
    std::ostream& out() { return *out_; }
    bool enterNested();
    void leaveNested() { --nesting_; }

private:
    bool readMaterialList();

    Stream stream_;
    std::ostream* out_;
    int nesting_ = 0;
};

} // namespace kelvane::ase
