#pragma once
// The engine's OBJ reader trusts its input: a face corner past the vertices
// read so far, an index of sixteen characters or more, a face without
// corners or a last word without a line end after it make it read or write
// past its buffers. Every OBJ mesh and every material file it names passes
// this reader first, which walks the text line by line as the engine does
// and knows only the statements the game's meshes use:
//   v x y z [w]   vt u [v [w]]   vn x y z   vp ...
//   f v[/[t][/n]] v... v...   (three corners or more; indices from 1, or
//                              negative counting back from the last read)
//   g / o / s / l / p ...     usemtl NAME   mtllib NAME   # comment
// A comment of the form "# 1234 vertices, 2345 faces" is a promise that the
// file holds exactly that many vertex and face statements: the game's own
// meshes carry one, so a file cut at a line end is seen as cut too.

#include <cstddef>
#include <string>
#include <vector>

namespace kelvane {

constexpr long kMaxMeshFileBytes = 64L * 1024 * 1024;

struct MeshTextCheck {
    bool ok = false;
    std::size_t line = 0;  // the first line found wrong, from 1; 0 for the file as a whole
    std::string problem;   // what is wrong there, for the log
    std::vector<std::string> materialFiles;  // the mtllib names, as written
    std::size_t vertices = 0, faces = 0;
};

MeshTextCheck checkObjText(const char* text, std::size_t size);

// A material file: text the engine's reader can walk safely (its words are
// copied into bounded buffers; only the bytes and the last line end matter).
MeshTextCheck checkMtlText(const char* text, std::size_t size);

// "line 12: a face corner names vertex 9999999 of 400", or the problem alone.
std::string describe(const MeshTextCheck& check);

} // namespace kelvane
