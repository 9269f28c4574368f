// Tree designs of any shape: read, then grown at both levels of detail
// (growth must stay bounded whatever the design says).
#include "game/vegetation/CTreeGenerator.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* generator = new kelvane::CTreeGenerator();
    if (generator->loadDesign(reinterpret_cast<const char*>(data), size)) {
        generator->buildTreeMesh(6, 0, true, 0)->drop();
        generator->buildTreeMesh(4, 17, false, 1)->drop();
    }
    generator->drop();
    return 0;
}
