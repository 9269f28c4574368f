#include "engine/CourseCaches.h"

#include <algorithm>

namespace kelvane {
namespace {

using namespace irr;

std::vector<const void*> meshList(scene::IMeshCache* meshes)
{
    std::vector<const void*> list;
    for (u32 i = 0; meshes && i < meshes->getMeshCount(); ++i) list.push_back(meshes->getMeshByIndex(i));
    std::sort(list.begin(), list.end());
    return list;
}

std::vector<const void*> textureList(video::IVideoDriver* driver)
{
    std::vector<const void*> list;
    for (u32 i = 0; driver && i < driver->getTextureCount(); ++i) list.push_back(driver->getTextureByIndex(i));
    std::sort(list.begin(), list.end());
    return list;
}

bool holds(const std::vector<const void*>& sorted, const void* p)
{
    return std::binary_search(sorted.begin(), sorted.end(), p);
}

} // namespace

void CourseCaches::startLoad(scene::IMeshCache* meshes, video::IVideoDriver* driver)
{
    // Only what is still cached is removed: a mesh or texture that someone
    // took out in between is left to them (our reference kept its address
    // from being reused meanwhile).
    const std::vector<const void*> cachedMeshes = meshList(meshes);
    for (scene::IAnimatedMesh* mesh : addedMeshes_) {
        if (holds(cachedMeshes, mesh)) meshes->removeMesh(mesh);
        mesh->drop();
    }
    const std::vector<const void*> cachedTextures = textureList(driver);
    for (video::ITexture* texture : addedTextures_) {
        if (holds(cachedTextures, texture)) driver->removeTexture(texture);
        texture->drop();
    }
    addedMeshes_.clear();
    addedTextures_.clear();
    meshesBefore_ = meshList(meshes);
    texturesBefore_ = textureList(driver);
}

void CourseCaches::endLoad(scene::IMeshCache* meshes, video::IVideoDriver* driver)
{
    release();
    for (u32 i = 0; meshes && i < meshes->getMeshCount(); ++i) {
        scene::IAnimatedMesh* mesh = meshes->getMeshByIndex(i);
        if (!holds(meshesBefore_, mesh)) {
            mesh->grab();
            addedMeshes_.push_back(mesh);
        }
    }
    for (u32 i = 0; driver && i < driver->getTextureCount(); ++i) {
        video::ITexture* texture = driver->getTextureByIndex(i);
        if (!holds(texturesBefore_, texture)) {
            texture->grab();
            addedTextures_.push_back(texture);
        }
    }
}

void CourseCaches::release()
{
    for (scene::IAnimatedMesh* mesh : addedMeshes_) mesh->drop();
    for (video::ITexture* texture : addedTextures_) texture->drop();
    addedMeshes_.clear();
    addedTextures_.clear();
}

} // namespace kelvane
