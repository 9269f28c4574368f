#pragma once
// A ground laid out on a regular grid (the courses' generated terrains), at
// half its resolution along both axes: a quarter of its triangles, on the
// grid's even vertices, which keep their heights, normals and texture
// coordinates. What sees the ground small or from far away draws this.

#include <irrlicht.h>

namespace kelvane {

// A new mesh (the caller drops it) with one buffer per buffer of `mesh`, in
// its order, so that the ground node's materials still match, marked static
// (the driver keeps it in buffer objects). A buffer without triangles is
// copied as it is. nullptr for a mesh without buffers or with a buffer of
// 32-bit indices or of a vertex type other than the standard and
// two-texture-coordinate ones.
irr::scene::SMesh* coarseGroundMesh(const irr::scene::IMesh& mesh);

// The grid's step along x and z: the smallest horizontal extent of a
// triangle's edge (0 for a buffer without triangles).
float groundGridStep(const irr::scene::IMeshBuffer& buffer);

} // namespace kelvane
