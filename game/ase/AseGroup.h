#pragma once
// Groups ("*GROUP" with a helper and member objects) and the scene block.

#include "game/ase/AseGeom.h"
#include "game/ase/AseLight.h"
#include "game/ase/AseShape.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvane::ase {

class Group;

// The object kinds a file or a group holds, each owned, plus all of them in
// reading order (not owned).
struct ObjectLists {
    std::vector<std::unique_ptr<Geom>> geoms;
    std::vector<std::unique_ptr<Shape>> shapes;
    std::vector<std::unique_ptr<Light>> lights;
    std::vector<std::unique_ptr<Cam>> cams;
    std::vector<Object*> all;
};

// Reads what `line` opens (a group or an object kind allowed by `flags`)
// into `lists` and `groups`, with the import messages. Returns true when a
// block was consumed; `ok` turns false when a reader reported a failure.
bool readMember(File& file, const char* line, int flags, ObjectLists& lists,
                std::vector<std::unique_ptr<Group>>& groups, bool& ok);

class Group : public Base {
public:
    explicit Group(std::string groupName) : name(std::move(groupName)) {}
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    bool read(File& file, int flags);

    std::string name;
    std::unique_ptr<HelpObj> helper;
    std::vector<std::unique_ptr<Group>> groups;
    ObjectLists objects;
};

struct SceneInfo {
    std::string fileName;
    int firstFrame = 0, lastFrame = 0, frameSpeed = 0, ticksPerFrame = 0;
    float background[3] = {};
    float ambient[3] = {};

    void read(File& file);
};

} // namespace kelvane::ase
