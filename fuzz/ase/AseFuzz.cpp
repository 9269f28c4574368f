// Any bytes, every reading flag: the reader must neither fault nor hang.
#include "game/ase/AseFile.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the flags, so the corpus explores each reader.
    const int flags = data[0] & 0x7f;
    std::ostringstream out;
    kelvane::ase::File file(out);
    file.load(reinterpret_cast<const char*>(data + 1), size - 1, flags);
    for (std::size_t i = 0; i < file.shapeCount(); ++i)
        for (const auto& line : file.getShape(i)->lines)
            for (const kelvane::ase::Vec3* knot : line->knots) (void)knot->x;
    return 0;
}
