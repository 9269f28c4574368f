/*
 * Reads the top level of the export text and hands each block to its reader. load puts the text in
 * the stream and goes through it line by line; a block reader then draws further lines from the
 * same stream up to its closing brace, so load goes on behind the block. Nested readers share one
 * depth counter, raised by enterNested and lowered by leaveNested.
 */
#include "game/ase/AseFile.h"

#include "game/ase/AseBlock.h"
#include "game/ase/AseTokens.h"

#include <iostream>

namespace kelvane::ase {

File::File() : out_(&std::cout) {}
File::File(std::ostream& out) : out_(&out) {}
File::~File() = default;

// A reader may start while fewer than 64 are open: at 63 the count goes to 64, and the next call
// is refused. A refusal leaves the count as it was, so it must not be paired with leaveNested.
bool File::enterNested()
{
    if (nesting_ >= kMaxNesting) return false;
    ++nesting_;
    return true;
}

bool File::load(const char* text, std::size_t size, int flags)
{
    stream_.reset(text, size);
    if (!stream_.good()) {
        out() << "\nCouldn't open input file!\n\n";
        return false;
    }
    bool result = true;
    while (!stream_.eof()) {
        stream_.readLine();
        const char* line = stream_.line();
        if (has(line, "*3DSMAX_ASCIIEXPORT")) {
            readFloats(line, "*3DSMAX_ASCIIEXPORT", 1, &version);
            if (version != 0.f) {
                out() << "ASCII export version number is " << version << ".\n";
            } else {
                out() << "\nASCII export version number could not be determined.\n"
                         "Are you sure this is a valid ASE file?\n\n";
                result = false;
            }
        } else if (has(line, "*COMMENT")) {
            readQuoted(line, "*COMMENT", comment, kCommentSet);
            out() << "Export comment is \"" << comment << "\".\n\n";
        } else if ((flags & kScene) && has(line, "*SCENE")) {
            nested(*this, [&] {
                scene = std::make_unique<SceneInfo>();
                scene->read(*this);
            });
        } else if ((flags & kMaterials) && has(line, "*MATERIAL_LIST")) {
            nested(*this, [&] { readMaterialList(); });
        } else {
            // A block whose flag is clear is not skipped as a whole: its inner lines come through
            // this loop too. With kGeoms set and kGroups clear, the geometry inside a group lands
            // in the file's own objects.
            readMember(*this, line, flags, objects, groups, result);
        }
    }
    return result;
}

bool File::readMaterialList()
{
    int expected = 0;
    readBlock(*this, [&](const char* line) {
        // The count line has to be tested first, since it also contains "*MATERIAL".
        if (readInts(line, "*MATERIAL_COUNT", 1, &expected)) return false;
        if (!has(line, "*MATERIAL")) return false;
        int number = 0;
        readInts(line, "*MATERIAL", 1, &number);
        return nested(*this, [&] {
            auto material = std::make_unique<Mat>(number, false);
            if (material->parse(*this)) {
                out() << "Material " << material->name << " imported.\n";
                objects.all.push_back(material.get());
                materials.push_back(std::move(material));
            } else {
                out() << "\nProblems importing material " << number << "!\n\n";
            }
        });
    });
    if (static_cast<long long>(materials.size()) == expected) {
        out() << expected << " materials imported.\n\n";
        return true;
    }
    out() << "Problem importing materials.\n";
    return false;
}

} // namespace kelvane::ase
