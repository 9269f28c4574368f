/*
 * Sorts the object blocks of an export into owning lists and nests groups inside groups.
 * readMember looks at one line, picks the reader that its key and the flags call for, and lets it
 * consume the block. aseGroup::read hands its own lines back to readMember with the same flags, so
 * the two recurse as deep as the groups go. Failures travel outwards through ok, while the scene
 * block is read separately into plain values.
 */
#include "ase/AseGroup.h"

#include "ase/AseBlock.h"
#include "ase/AseTokens.h"

#include <ostream>

namespace qvAse {
namespace {

template <typename Kind>
bool readObject(aseFile& file, std::vector<std::unique_ptr<Kind>>& list, aseObjectLists& lists,
                const char* word, const char* failure, bool& ok)
{
    return nested(file, [&] {
        auto object = std::make_unique<Kind>();
        if (object->parse(file)) {
            file.out() << word << object->name << " imported.\n";
            // The raw pointer must be taken before the move below empties object. It stays valid
            // when the vectors grow, because the object itself lives on the heap.
            lists.all.push_back(object.get());
            list.push_back(std::move(object));
        } else {
            file.out() << '\n' << failure << list.size() << "!\n\n";
            // The failed object is dropped, and ok is not set back to true by a later success.
            ok = false;
        }
    });
}

} // namespace

bool readMember(aseFile& file, const char* line, int flags, aseObjectLists& lists,
                std::vector<std::unique_ptr<aseGroup>>& groups, bool& ok)
{
    if ((flags & ASE_GROUPS) && has(line, "*GROUP")) {
        std::string name;
        // The name stands on the opening line, so it is taken before nested() reads on.
        readQuoted(line, "*GROUP", name, kNameSet);
        return nested(file, [&] {
            auto group = std::make_unique<aseGroup>(name);
            // Members land in the group's own lists, not in the caller's. A group that returns
            // false is dropped with the members it did read, and ok then makes an enclosing group
            // fail too.
            if (group->read(file, flags)) {
                file.out() << "Group " << name << " imported.\n";
                groups.push_back(std::move(group));
            } else {
                file.out() << "\nProblems importing group " << groups.size() << "!\n\n";
                ok = false;
            }
        });
    }
    if ((flags & ASE_GEOMS) && has(line, "*GEOMOBJECT"))
        return readObject(file, lists.geoms, lists, "Geom ", "Problems importing geom ", ok);
    if ((flags & ASE_SHAPES) && has(line, "*SHAPEOBJECT"))
        return readObject(file, lists.shapes, lists, "Spline shape ", "Problems importing spline shape ", ok);
    if ((flags & ASE_LIGHTS) && has(line, "*LIGHTOBJECT"))
        return readObject(file, lists.lights, lists, "Light ", "Problems importing light ", ok);
    if ((flags & ASE_CAMERAS) && has(line, "*CAMERAOBJECT"))
        return readObject(file, lists.cams, lists, "Camera ", "Problems importing camera ", ok);
    return false;
}

bool aseGroup::read(aseFile& file, int flags)
{
    bool ok = true;
    readBlock(file, [&](const char* line) {
        if (has(line, "*HELPEROBJECT"))
            return nested(file, [&] {
                helper = std::make_unique<aseHelpObj>();
                // The helper stays out of objects.all, and a second helper block would replace the
                // first.
                helper->parse(file);
            });
        return readMember(file, line, flags, objects, groups, ok);
    });
    return ok;
}

void aseSceneInfo::read(aseFile& file)
{
    readBlock(file, [this](const char* line) {
        if (readQuoted(line, "*SCENE_FILENAME", fileName, kPathSet)) return false;
        if (readInts(line, "*SCENE_FIRSTFRAME", 1, &firstFrame)) return false;
        if (readInts(line, "*SCENE_LASTFRAME", 1, &lastFrame)) return false;
        if (readInts(line, "*SCENE_FRAMESPEED", 1, &frameSpeed)) return false;
        if (readInts(line, "*SCENE_TICKSPERFRAME", 1, &ticksPerFrame)) return false;
        if (readFloats(line, "*SCENE_BACKGROUND_STATIC", 3, background)) return false;
        readFloats(line, "*SCENE_AMBIENT_STATIC", 3, ambient);
        // None of the scene keys opens a block, so the handler returns false whatever it read.
        return false;
    });
}

} // namespace qvAse
