#pragma once
// The engine's OBJ reader faults on a damaged file (see core/ObjCheck.h). This
// loader stands in front of it in the scene manager, so that every OBJ mesh
// the game asks for, through the scene files too, is checked first: what
// passes goes on to the engine's reader, what does not is logged and
// answered with an empty mesh (nothing else then tries the bytes), and noted
// for the caller, who decides what a course or the game can do without it.

#include <irrlicht.h>

#include <string>
#include <vector>

namespace kelvane {

struct RefusedMesh {
    std::string file;     // relative to the game folder when it lies there
    std::string problem;  // "line 12: ..."
};

class CheckedMeshLoader : public irr::scene::IMeshLoader {
public:
    // `engineLoader`: the engine's own OBJ loader, held.
    CheckedMeshLoader(irr::scene::IMeshLoader* engineLoader, irr::io::IFileSystem* files);
    ~CheckedMeshLoader() override;

    bool isALoadableFileExtension(const irr::io::path& filename) const override;
    irr::scene::IAnimatedMesh* createMesh(irr::io::IReadFile* file) override;

    // The meshes refused since the last call, oldest first. Their empty
    // stand-ins leave `cache` (when given), so that the next request checks
    // the file again. On the thread that loaded them, or after it was joined.
    std::vector<RefusedMesh> takeRefused(irr::scene::IMeshCache* cache);

private:
    bool materialFilesPass(const std::vector<std::string>& names, const irr::io::path& meshFile, std::string& problem);

    irr::scene::IMeshLoader* engineLoader_;
    irr::io::IFileSystem* files_;
    std::vector<RefusedMesh> refused_;
    std::vector<irr::scene::IAnimatedMesh*> standIns_;  // held until taken
};

// Puts a CheckedMeshLoader in front of the OBJ loader of `smgr`. Returns it
// (the scene manager holds it), or nullptr when the engine reads no OBJ.
CheckedMeshLoader* installMeshCheck(irr::scene::ISceneManager* smgr, irr::io::IFileSystem* files);

} // namespace kelvane
