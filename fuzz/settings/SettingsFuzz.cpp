// Settings text of any shape: parsed, then every typed getter over its keys.
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelvane::SettingsFile f;
    f.parse(std::string(reinterpret_cast<const char*>(data), size));
    (void)kelvane::readGraphicsQuality(f);
    (void)kelvane::keys::fpsLimit.read(f);
    (void)kelvane::keys::windowWidth.read(f);
    (void)kelvane::keys::hostname.read(f);
    (void)kelvane::keys::sound.read(f);
    return 0;
}
