#pragma once
// Grounds laid on a regular grid, as the course tools make them, for the
// ground's detail tests.

#include <irrlicht.h>

#include <cmath>
#include <initializer_list>

namespace testgrid {

// A ground of `quads` x `quads` squares of side `step`, two triangles each,
// its height a function of the grid position, as the course tools lay it.
inline irr::scene::SMeshBuffer* gridBuffer(int quads, float step, float x0 = -100.f, float z0 = 40.f)
{
    auto* buffer = new irr::scene::SMeshBuffer();
    const int side = quads + 1;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const float height = std::sin(0.7f * i) * 3.f + 0.5f * j;
            buffer->Vertices.push_back(irr::video::S3DVertex(x0 + i * step, height, z0 + j * step, 0, 1, 0,
                                                             irr::video::SColor(255, 255, 255, 255), i / 10.f, j / 10.f));
        }
    for (int j = 0; j < quads; ++j)
        for (int i = 0; i < quads; ++i) {
            const irr::u16 a = static_cast<irr::u16>(j * side + i), b = static_cast<irr::u16>(a + 1);
            const irr::u16 c = static_cast<irr::u16>(a + side), d = static_cast<irr::u16>(c + 1);
            for (irr::u16 index : {a, c, d, a, d, b}) buffer->Indices.push_back(index);
        }
    buffer->recalculateBoundingBox();
    return buffer;
}

inline irr::scene::SMesh* meshOf(std::initializer_list<irr::scene::IMeshBuffer*> buffers)
{
    auto* mesh = new irr::scene::SMesh();
    for (irr::scene::IMeshBuffer* buffer : buffers) {
        mesh->addMeshBuffer(buffer);
        buffer->drop();
    }
    mesh->recalculateBoundingBox();
    return mesh;
}

} // namespace testgrid
