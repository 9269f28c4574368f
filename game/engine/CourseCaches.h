#pragma once
// Keeps the engine's mesh and texture caches to what the current course
// needs, so that memory stays the same however many courses are played.
// What a course load adds is noted; once the next course has loaded, every
// such mesh or texture that no node of the new scene uses is taken out of
// the caches, while those the courses share (trees, boats, buoys) stay
// loaded. Whatever was cached before a load (start-up's common assets) or
// is added during a race is left alone.
// The driver keeps a buffer object, and a reference, for every static mesh
// buffer it has drawn until the buffer has gone unused for many thousand
// frames: a mesh that leaves with its course, whether out of the mesh cache
// or made for the course alone and never cached (the water), leaves the
// driver too.
#include <irrlicht.h>

#include <vector>

namespace kelvane {

class CourseCaches {
public:
    CourseCaches() = default;
    CourseCaches(const CourseCaches&) = delete;
    CourseCaches& operator=(const CourseCaches&) = delete;
    ~CourseCaches() { release(); }

    // Main thread, the old scene cleared, before the loader starts: takes
    // the old course's own uncached meshes out of the driver and notes what
    // the caches hold.
    void startLoad(irr::scene::IMeshCache* meshes, irr::video::IVideoDriver* driver);
    // Main thread, the loader joined: removes the earlier courses' meshes and
    // textures that the scene under `root` does not use, and notes what this
    // load added and the buffers of the scene's meshes that no cache holds.
    void endLoad(irr::scene::ISceneNode* root, irr::scene::IMeshCache* meshes, irr::video::IVideoDriver* driver);
    // Lets go of the noted meshes and textures without removing them
    // (before the engine goes).
    void release();

    std::size_t meshesNoted() const { return meshes_.size(); }
    std::size_t texturesNoted() const { return textures_.size(); }
    std::size_t uncachedBuffersNoted() const { return uncachedBuffers_.size(); }

private:
    std::vector<const void*> meshesBefore_;
    std::vector<const void*> texturesBefore_;
    // Course meshes and textures, one reference held on each so that an
    // address is not reused while it is noted.
    std::vector<irr::scene::IAnimatedMesh*> meshes_;
    std::vector<irr::video::ITexture*> textures_;
    // Buffers of the current scene's meshes that no cache holds, one
    // reference each.
    std::vector<irr::scene::IMeshBuffer*> uncachedBuffers_;
};

} // namespace kelvane
