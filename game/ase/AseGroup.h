#pragma once
// Groups ("*GROUP" with a helper and member objects) and the scene block.

#include "ase/AseGeom.h"
#include "ase/AseLight.h"
#include "ase/AseShape.h"

#include <memory>
#include <string>
#include <vector>

namespace qvAse {

class aseGroup;

// The object kinds a file or a group holds, each owned, plus all of them in
// reading order (not owned).
struct aseObjectLists {
    std::vector<std::unique_ptr<aseGeom>> geoms;
    std::vector<std::unique_ptr<aseShape>> shapes;
    std::vector<std::unique_ptr<aseLight>> lights;
    std::vector<std::unique_ptr<aseCam>> cams;
    std::vector<aseObject*> all;
};

// Reads what `line` opens (a group or an object kind allowed by `flags`)
// into `lists` and `groups`, with the import messages. Returns true when a
// block was consumed; `ok` turns false when a reader reported a failure.
bool readMember(aseFile& file, const char* line, int flags, aseObjectLists& lists,
                std::vector<std::unique_ptr<aseGroup>>& groups, bool& ok);

class aseGroup : public aseBase {
public:
    explicit aseGroup(std::string groupName) : name(std::move(groupName)) {}
    aseGroup(const aseGroup&) = delete;
    aseGroup& operator=(const aseGroup&) = delete;

    bool read(aseFile& file, int flags);

    std::string name;
    std::unique_ptr<aseHelpObj> helper;
    std::vector<std::unique_ptr<aseGroup>> groups;
    aseObjectLists objects;
};

struct aseSceneInfo {
    std::string fileName;
    int firstFrame = 0, lastFrame = 0, frameSpeed = 0, ticksPerFrame = 0;
    float background[3] = {};
    float ambient[3] = {};

    void read(aseFile& file);
};

} // namespace qvAse
