#include "game/engine/CheckedMeshLoader.h"

#include "game/core/Log.h"
#include "game/core/ObjCheck.h"

namespace kelvane {

using namespace irr;

namespace {

// The whole file, or false when it cannot be read whole or is too large.
bool readWhole(io::IReadFile* file, std::string& text)
{
    const long size = file->getSize();
    // The limit is tested before the resize, so an oversized file costs no memory.
    if (size < 0 || size > kMaxMeshFileBytes) return false;
    text.resize(static_cast<std::size_t>(size));
    file->seek(0);
    // An empty file counts as read; a short read is a failure.
    return size == 0 || file->read(&text[0], static_cast<u32>(size)) == size;
}

// The engine opens files by their absolute path; the log names them as the
// game folder's files are named everywhere else.
std::string shownName(io::IFileSystem* files, const io::path& name)
{
    const std::string full = name.c_str();
    const std::string dir = std::string(files->getWorkingDirectory().c_str()) + "/";
    // With /games/lake as working directory, /games/lake/a/b.obj is shown as a/b.obj. The slash
    // added to the directory keeps /games/lake2 from matching.
    return full.compare(0, dir.size(), dir) == 0 ? full.substr(dir.size()) : full;
}

} // namespace

CheckedMeshLoader::CheckedMeshLoader(scene::IMeshLoader* engineLoader, io::IFileSystem* files)
    : engineLoader_(engineLoader), files_(files)
{
    engineLoader_->grab();
}

CheckedMeshLoader::~CheckedMeshLoader()
{
    for (scene::IAnimatedMesh* m : standIns_) m->drop();
    engineLoader_->drop();
}

bool CheckedMeshLoader::isALoadableFileExtension(const io::path& filename) const
{
    return engineLoader_->isALoadableFileExtension(filename);
}

scene::IAnimatedMesh* CheckedMeshLoader::createMesh(io::IReadFile* file)
{
    if (!file) return nullptr;
    const io::path name = file->getFileName();
    std::string text;
    MeshTextCheck check;
    std::string problem;
    if (!readWhole(file, text)) {
        problem = "it cannot be read whole, or is larger than a mesh can be";
    } else {
        check = checkObjText(text.data(), text.size());
        if (!check.ok) problem = describe(check);
        else materialFilesPass(check.materialFiles, name, problem);
    }
    if (problem.empty()) {
        // The engine parses the very bytes that were checked, under the original name, which it
        // needs to look for material files beside the mesh. The false leaves the buffer with
        // `text`, which must therefore outlive this file object.
        io::IReadFile* memory =
            files_->createMemoryReadFile(&text[0], static_cast<s32>(text.size()), name, false);
        if (!memory) return nullptr;
        scene::IAnimatedMesh* mesh = engineLoader_->createMesh(memory);
        memory->drop();
        return mesh;
    }
    const std::string shown = shownName(files_, name);
    logPrint("Mesh %s is damaged (%s); an empty mesh stands in for it.\n", shown.c_str(), problem.c_str());
    refused_.push_back({shown, problem});
    auto* standIn = new scene::SAnimatedMesh();
    auto* empty = new scene::SMesh();
    standIn->addMesh(empty);
    empty->drop();
    // The reference from new goes to the caller; this second one belongs to standIns_ and is given
    // back in takeRefused or the destructor.
    standIn->grab();
    standIns_.push_back(standIn);
    return standIn;
}

// The engine looks for a material file as named, beside the mesh, and by
// its base name in both places; the first it finds is read.
bool CheckedMeshLoader::materialFilesPass(const std::vector<std::string>& names, const io::path& meshFile,
                                          std::string& problem)
{
    const io::path dir = files_->getFileDir(meshFile) + "/";
    for (const std::string& name : names) {
        const io::path given(name.c_str());
        const io::path base = files_->getFileBasename(given);
        // This last place is not tested for existence; if nothing is there, the open below fails.
        // For mtl/a.mtl named by m/b.obj the order is mtl/a.mtl, m/mtl/a.mtl, a.mtl, m/a.mtl.
        io::path found = dir + base;
        for (const io::path& candidate : {given, dir + given, base})
            if (files_->existFile(candidate)) {
                found = candidate;
                break;
            }
        io::IReadFile* file = files_->createAndOpenFile(found);
        if (!file) continue;  // the engine goes on without it too
        std::string text;
        const bool read = readWhole(file, text);
        file->drop();
        const MeshTextCheck check = read ? checkMtlText(text.data(), text.size()) : MeshTextCheck{};
        if (!check.ok) {
            problem = "its material file " + shownName(files_, found) + ": " +
                      (read ? describe(check) : "it cannot be read whole, or is too large");
            return false;
        }
    }
    return true;
}

std::vector<RefusedMesh> CheckedMeshLoader::takeRefused(scene::IMeshCache* cache)
{
    for (scene::IAnimatedMesh* m : standIns_) {
        // The cache lets go of its reference first, while the one held here still keeps the mesh
        // alive.
        if (cache) cache->removeMesh(m);
        m->drop();
    }
    standIns_.clear();
    std::vector<RefusedMesh> taken;
    taken.swap(refused_);
    return taken;
}

CheckedMeshLoader* installMeshCheck(scene::ISceneManager* smgr, io::IFileSystem* files)
{
    if (!smgr || !files) return nullptr;
    // Walks from the newest loader down, the order in which the scene manager asks them, so the
    // one wrapped is the one that would have read the file.
    for (u32 i = smgr->getMeshLoaderCount(); i-- > 0;) {
        scene::IMeshLoader* loader = smgr->getMeshLoader(i);
        if (!loader || !loader->isALoadableFileExtension("mesh.obj")) continue;
        auto* checked = new CheckedMeshLoader(loader, files);
        smgr->addExternalMeshLoader(checked);
        // The scene manager took its own reference when the loader was added, so the one from new
        // is given up.
        checked->drop();
        return checked;
    }
    return nullptr;
}

} // namespace kelvane
