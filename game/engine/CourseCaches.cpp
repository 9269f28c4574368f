/*
 * Tracks, from one course load to the next, which meshes, textures and mesh buffers a load brought
 * in, and lets go of those the next scene does not use. startLoad takes a snapshot of both caches
 * and endLoad compares the caches after the load with it, so the two run as a pair around each
 * load. Between loads the member lists hold one reference per entry, and a path that takes an
 * entry out of its list also gives that reference back.
 */
#include "game/engine/CourseCaches.h"

#include <algorithm>

#include <malloc.h>

namespace kelvane {
namespace {

using namespace irr;

using PointerSet = std::vector<const void*>;  // sorted

// Must run before holds, whose binary search needs sorted input. Duplicates go too, since many
// nodes can share one texture or mesh.
void finish(PointerSet& set)
{
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
}

bool holds(const PointerSet& sorted, const void* p) { return std::binary_search(sorted.begin(), sorted.end(), p); }

PointerSet cachedMeshes(scene::IMeshCache* meshes)
{
    PointerSet set;
    for (u32 i = 0; meshes && i < meshes->getMeshCount(); ++i) set.push_back(meshes->getMeshByIndex(i));
    finish(set);
    return set;
}

PointerSet cachedTextures(video::IVideoDriver* driver)
{
    PointerSet set;
    for (u32 i = 0; driver && i < driver->getTextureCount(); ++i) set.push_back(driver->getTextureByIndex(i));
    finish(set);
    return set;
}

// The textures of every material and the meshes of every mesh node under `node`.
void collectUse(scene::ISceneNode* node, PointerSet& textures, PointerSet& meshes)
{
    for (u32 m = 0; m < node->getMaterialCount(); ++m)
        for (u32 t = 0; t < video::MATERIAL_MAX_TEXTURES; ++t)
            if (video::ITexture* texture = node->getMaterial(m).getTexture(t)) textures.push_back(texture);
    switch (node->getType()) {
    case scene::ESNT_MESH:
    case scene::ESNT_OCTREE:
        meshes.push_back(static_cast<scene::IMeshSceneNode*>(node)->getMesh());
        break;
    case scene::ESNT_ANIMATED_MESH:
        meshes.push_back(static_cast<scene::IAnimatedMeshSceneNode*>(node)->getMesh());
        break;
    default:
        break;
    }
    for (scene::ISceneNode* child : node->getChildren()) collectUse(child, textures, meshes);
}

bool meshInUse(const PointerSet& used, scene::IAnimatedMesh* mesh)
{
    // A node showing a static mesh may hold the first frame instead of the cached animated mesh
    // around it, so either pointer counts as use.
    return holds(used, mesh) || (mesh->getFrameCount() > 0 && holds(used, mesh->getMesh(0)));
}

// The meshes the cache holds, as mesh nodes show them too (a static mesh's
// first frame).
PointerSet cachedMeshFrames(scene::IMeshCache* meshes)
{
    PointerSet set;
    for (u32 i = 0; meshes && i < meshes->getMeshCount(); ++i) {
        scene::IAnimatedMesh* mesh = meshes->getMeshByIndex(i);
        set.push_back(mesh);
        if (mesh->getFrameCount() > 0) set.push_back(mesh->getMesh(0));
    }
    finish(set);
    return set;
}

void collectMeshNodeMeshes(scene::ISceneNode* node, std::vector<scene::IMesh*>& out)
{
    if (node->getType() == scene::ESNT_MESH)
        if (scene::IMesh* mesh = static_cast<scene::IMeshSceneNode*>(node)->getMesh()) out.push_back(mesh);
    for (scene::ISceneNode* child : node->getChildren()) collectMeshNodeMeshes(child, out);
}

void releaseDriverBuffers(video::IVideoDriver* driver, scene::IMesh* mesh)
{
    for (u32 i = 0; driver && mesh && i < mesh->getMeshBufferCount(); ++i)
        driver->removeHardwareBuffer(mesh->getMeshBuffer(i));
}

} // namespace

void CourseCaches::startLoad(scene::IMeshCache* meshes, video::IVideoDriver* driver)
{
    // The old scene is gone: the driver's link is the last hold on these.
    for (scene::IMeshBuffer* buffer : uncachedBuffers_) {
        // Taken out of the driver while our reference still keeps the buffer alive; the drop may
        // then free it.
        if (driver) driver->removeHardwareBuffer(buffer);
        buffer->drop();
    }
    uncachedBuffers_.clear();
    meshesBefore_ = cachedMeshes(meshes);
    texturesBefore_ = cachedTextures(driver);
}

void CourseCaches::endLoad(scene::ISceneNode* root, scene::IMeshCache* meshes, video::IVideoDriver* driver)
{
    PointerSet usedTextures, usedMeshes;
    // With no root both sets stay empty, so every noted mesh and texture counts as unused.
    if (root) collectUse(root, usedTextures, usedMeshes);
    finish(usedTextures);
    finish(usedMeshes);

    // Earlier courses' own: out of the caches unless this course uses them
    // too. One that someone else took out meanwhile is left to them.
    const PointerSet meshesNow = cachedMeshes(meshes);
    std::vector<scene::IAnimatedMesh*> keptMeshes;
    // Example: the last course noted T and W, and the new scene shows only T. T moves to
    // keptMeshes with its reference, W leaves the driver, the cache and the list, and a newly
    // loaded P is added further down, so meshes_ ends as T, P.
    for (scene::IAnimatedMesh* mesh : meshes_) {
        if (!holds(meshesNow, mesh)) {
            mesh->drop();
        } else if (meshInUse(usedMeshes, mesh)) {
            keptMeshes.push_back(mesh);
        } else {
            if (mesh->getFrameCount() > 0) releaseDriverBuffers(driver, mesh->getMesh(0));
            // Our own reference outlasts the cache's, so the pointer stays valid until the drop.
            meshes->removeMesh(mesh);
            mesh->drop();
        }
    }
    const PointerSet texturesNow = cachedTextures(driver);
    std::vector<video::ITexture*> keptTextures;
    for (video::ITexture* texture : textures_) {
        if (!holds(texturesNow, texture)) {
            texture->drop();
        } else if (holds(usedTextures, texture)) {
            keptTextures.push_back(texture);
        } else {
            // driver is not null here: without one, texturesNow is empty and the first branch
            // takes every texture.
            driver->removeTexture(texture);
            texture->drop();
        }
    }
    meshes_ = std::move(keptMeshes);
    textures_ = std::move(keptTextures);
    // The freed pictures go back to the system, not only to the allocator,
    // so that the resident size shows what the game holds.
    malloc_trim(0);

    // This load's own.
    for (u32 i = 0; meshes && i < meshes->getMeshCount(); ++i) {
        scene::IAnimatedMesh* mesh = meshes->getMeshByIndex(i);
        // A mesh kept above that was still cached at startLoad is in the snapshot, which stops it
        // from being grabbed and listed twice.
        if (holds(meshesBefore_, mesh)) continue;
        mesh->grab();
        meshes_.push_back(mesh);
    }
    for (u32 i = 0; driver && i < driver->getTextureCount(); ++i) {
        video::ITexture* texture = driver->getTextureByIndex(i);
        if (holds(texturesBefore_, texture)) continue;
        texture->grab();
        textures_.push_back(texture);
    }

    // The scene's meshes that no cache holds (made by the course's own code).
    std::vector<scene::IMesh*> shown;
    if (root) collectMeshNodeMeshes(root, shown);
    // Includes first frames, so that a loaded static mesh shown by its frame is not mistaken for
    // one the course made.
    const PointerSet cached = cachedMeshFrames(meshes);
    for (scene::IMesh* mesh : shown) {
        if (holds(cached, mesh)) continue;
        for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
            scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
            // Nodes can share a mesh and meshes a buffer; listing each buffer once matches its one
            // grab with one drop.
            if (!buffer || std::find(uncachedBuffers_.begin(), uncachedBuffers_.end(), buffer) != uncachedBuffers_.end())
                continue;
            buffer->grab();
            uncachedBuffers_.push_back(buffer);
        }
    }
}

// Needs neither cache nor driver and leaves both as they are. A second call finds empty lists and
// does nothing, so the destructor may follow an explicit call.
void CourseCaches::release()
{
    for (scene::IAnimatedMesh* mesh : meshes_) mesh->drop();
    for (video::ITexture* texture : textures_) texture->drop();
    for (scene::IMeshBuffer* buffer : uncachedBuffers_) buffer->drop();
    meshes_.clear();
    textures_.clear();
    uncachedBuffers_.clear();
}

} // namespace kelvane
