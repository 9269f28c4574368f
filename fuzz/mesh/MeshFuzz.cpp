// Any bytes as an OBJ mesh (and as a material file). The game's check must
// not fault; and whatever it passes must then load safely in the engine's own
// OBJ reader, the reader behind every mesh of a course, on a null device.
// Material files are left out of the engine's reading here, so that a name
// in the input cannot reach into the machine's files; the check of their text
// is fuzzed on the same bytes.
//
// The check is compiled into the target; the engine is a system library, not
// instrumented: the fuzzer's coverage feedback only sees the check, so its
// seeds matter.
#include "game/core/ObjCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <irrlicht.h>

namespace {

irr::IrrlichtDevice* engine()
{
    static irr::IrrlichtDevice* device = [] {
        irr::IrrlichtDevice* d = irr::createDevice(irr::video::EDT_NULL);
        if (!d) std::abort();
        d->getLogger()->setLogLevel(irr::ELL_NONE);
        d->getSceneManager()->getParameters()->setAttribute(irr::scene::OBJ_LOADER_IGNORE_MATERIAL_FILES, true);
        return d;
    }();
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    (void)kelvane::checkMtlText(text, size);
    const kelvane::MeshTextCheck check = kelvane::checkObjText(text, size);
    if (!check.ok) return 0;

    irr::IrrlichtDevice* device = engine();
    irr::io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
        const_cast<std::uint8_t*>(data), static_cast<irr::s32>(size), "fuzz.obj", false);
    if (!file) return 0;
    irr::scene::ISceneManager* smgr = device->getSceneManager();
    irr::scene::IAnimatedMesh* mesh = smgr->getMesh(file);
    file->drop();
    if (mesh) {
        // Every index the engine made must name one of its vertices.
        irr::scene::IMesh* frame = mesh->getMesh(0);
        for (irr::u32 b = 0; frame && b < frame->getMeshBufferCount(); ++b) {
            const irr::scene::IMeshBuffer* buffer = frame->getMeshBuffer(b);
            const irr::u16* indices = buffer->getIndices();
            for (irr::u32 i = 0; i < buffer->getIndexCount(); ++i)
                if (indices[i] >= buffer->getVertexCount()) std::abort();
        }
        smgr->getMeshCache()->removeMesh(mesh);
    }
    return 0;
}
