#pragma once
// What one course load adds to the engine's mesh and texture caches, taken
// out again once that course's scene is gone, so that memory stays the same
// however many courses are played. Whatever was cached before the load (the
// common assets of start-up, the water's normal map) or is added later
// during the race stays.
#include <irrlicht.h>

#include <vector>

namespace kelvane {

class CourseCaches {
public:
    CourseCaches() = default;
    CourseCaches(const CourseCaches&) = delete;
    CourseCaches& operator=(const CourseCaches&) = delete;
    ~CourseCaches() { release(); }

    // Main thread, the scene just cleared: removes the previous course's
    // meshes and textures, then notes what the caches hold now.
    void startLoad(irr::scene::IMeshCache* meshes, irr::video::IVideoDriver* driver);
    // Main thread, the loader joined: notes what the load added.
    void endLoad(irr::scene::IMeshCache* meshes, irr::video::IVideoDriver* driver);
    // Lets go of the noted course's meshes and textures without removing
    // them (before the engine goes).
    void release();

    std::size_t meshesHeld() const { return addedMeshes_.size(); }
    std::size_t texturesHeld() const { return addedTextures_.size(); }

private:
    std::vector<const void*> meshesBefore_;
    std::vector<const void*> texturesBefore_;
    // One reference held on each, so that an address is not reused while noted.
    std::vector<irr::scene::IAnimatedMesh*> addedMeshes_;
    std::vector<irr::video::ITexture*> addedTextures_;
};

} // namespace kelvane
