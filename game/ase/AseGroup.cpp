/*
 * Sorts the blocks inside a file or a group into typed lists. readMember picks the reader by the
 * key on the line; for a group it starts Group::read, which calls readMember again for its own
 * lines, so groups nest by recursion. A failure goes up through ok: a group with a failed member
 * is dropped whole, and so is each group around it.
 */
#include "game/ase/AseGroup.h"

#include "game/ase/AseBlock.h"
#include "game/ase/AseTokens.h"

#include <ostream>

namespace kelvane::ase {
namespace {

template <typename Kind>
bool readObject(File& file, std::vector<std::unique_ptr<Kind>>& list, ObjectLists& lists,
                const char* word, const char* failure, bool& ok)
{
    // Returns true on failure too, since the block has been consumed by then; only ok carries the
    // failure.
    return nested(file, [&] {
        auto object = std::make_unique<Kind>();
        if (object->parse(file)) {
            file.out() << word << object->name << " imported.\n";
            // The plain pointer is taken before the move empties object. It stays valid when the
            // list grows, since only the unique_ptr moves and not the object.
            lists.all.push_back(object.get());
            list.push_back(std::move(object));
        } else {
            // The number printed is the index the failed object would have had in the list.
            file.out() << '\n' << failure << list.size() << "!\n\n";
            ok = false;
        }
    });
}

} // namespace

bool readMember(File& file, const char* line, int flags, ObjectLists& lists,
                std::vector<std::unique_ptr<Group>>& groups, bool& ok)
{
    if ((flags & kGroups) && has(line, "*GROUP")) {
        // The name is taken while the stream still stands on the opening line; Group::read moves
        // it on.
        std::string name;
        readQuoted(line, "*GROUP", name, kNameSet);
        return nested(file, [&] {
            auto group = std::make_unique<Group>(name);
            if (group->read(file, flags)) {
                file.out() << "Group " << name << " imported.\n";
                groups.push_back(std::move(group));
            } else {
                file.out() << "\nProblems importing group " << groups.size() << "!\n\n";
                ok = false;
            }
        });
    }
    if ((flags & kGeoms) && has(line, "*GEOMOBJECT"))
        return readObject(file, lists.geoms, lists, "Geom ", "Problems importing geom ", ok);
    if ((flags & kShapes) && has(line, "*SHAPEOBJECT"))
        return readObject(file, lists.shapes, lists, "Spline shape ", "Problems importing spline shape ", ok);
    if ((flags & kLights) && has(line, "*LIGHTOBJECT"))
        return readObject(file, lists.lights, lists, "Light ", "Problems importing light ", ok);
    if ((flags & kCameras) && has(line, "*CAMERAOBJECT"))
        return readObject(file, lists.cams, lists, "Camera ", "Problems importing camera ", ok);
    return false;
}

bool Group::read(File& file, int flags)
{
    bool ok = true;
    readBlock(file, [&](const char* line) {
        // Helpers are read whatever the flags say and are not entered in objects.all. The result
        // of parse is not used.
        if (has(line, "*HELPEROBJECT"))
            return nested(file, [&] {
                helper = std::make_unique<HelpObj>();
                helper->parse(file);
            });
        return readMember(file, line, flags, objects, groups, ok);
    });
    return ok;
}

void SceneInfo::read(File& file)
{
    readBlock(file, [this](const char* line) {
        if (readQuoted(line, "*SCENE_FILENAME", fileName, kPathSet)) return false;
        if (readInts(line, "*SCENE_FIRSTFRAME", 1, &firstFrame)) return false;
        if (readInts(line, "*SCENE_LASTFRAME", 1, &lastFrame)) return false;
        if (readInts(line, "*SCENE_FRAMESPEED", 1, &frameSpeed)) return false;
        if (readInts(line, "*SCENE_TICKSPERFRAME", 1, &ticksPerFrame)) return false;
        if (readFloats(line, "*SCENE_BACKGROUND_STATIC", 3, background)) return false;
        readFloats(line, "*SCENE_AMBIENT_STATIC", 3, ambient);
        return false;
    });
}

} // namespace kelvane::ase
