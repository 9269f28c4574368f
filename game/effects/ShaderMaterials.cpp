#include "game/effects/ShaderMaterials.h"

#include "game/effects/ShaderRenderer.h"
#include "game/engine/EngineContext.h"

#include <string>

namespace kelvane {
namespace {

using irr::video::IMaterialRendererServices;

const char* const kShaderNames[kShaderSlots] = {"depth_lighted", "depth_lighted", "depth_lighted", "water",
                                                "vertexcolor"};

// The lake's colour: the fog the lit shaders put under the surface, and the
// water's own tint.
constexpr float kLakeRed = 55.f / 255.f, kLakeGreen = 75.f / 255.f, kLakeBlue = 108.f / 255.f;

void setInt(IMaterialRendererServices* s, const char* name, irr::s32 value) { s->setPixelShaderConstant(name, &value, 1); }

void setFloat(IMaterialRendererServices* s, const char* name, float value)
{
    s->setPixelShaderConstant(name, &value, 1);
}

bool readSource(irr::io::IFileSystem* files, const std::string& path, std::string& source)
{
    irr::io::IReadFile* file = files->createAndOpenFile(path.c_str());
    if (!file) return false;
    source.assign(static_cast<std::size_t>(file->getSize()), '\0');
    const bool read = file->read(&source[0], static_cast<irr::u32>(source.size())) == static_cast<irr::s32>(source.size());
    file->drop();
    return read && !source.empty();
}

// Names the slot's variant after the first line (which a GLSL file keeps for
// its #version). The ground's variant leaves the models' lighting out of its
// program: a branch on a constant still costs Mesa's software rasteriser the
// code it skips, under a mask, on every pixel.
void defineVariant(int slot, std::string& source)
{
    if (slot != kShaderLitDetail) return;
    const std::size_t lineEnd = source.find('\n');
    if (lineEnd == std::string::npos) source += "\n#define DETAIL_MAPPED\n";
    else source.insert(lineEnd + 1, "#define DETAIL_MAPPED\n");
}

} // namespace

ShaderMaterials::ShaderMaterials(const EngineContext& engine, bool shaderSupport)
    : engine_(engine), shaderSupport_(shaderSupport)
{
    for (irr::s32& type : materialTypes_) type = -1;
}

ShaderMaterials::~ShaderMaterials() = default;

const char* ShaderMaterials::getShaderName(int slot)
{
    return slot >= 0 && slot < kShaderSlots ? kShaderNames[slot] : "unknown";
}

irr::s32 ShaderMaterials::getMaterialType(int slot, irr::s32 fallback)
{
    if (!shaderSupport_ || slot < 0 || slot >= kShaderSlots) return fallback;
    if (materialTypes_[slot] == -1) materialTypes_[slot] = compile(slot, fallback);
    return materialTypes_[slot];
}

irr::s32 ShaderMaterials::compile(int slot, irr::s32 fallback)
{
    irr::video::IVideoDriver* driver = engine_.driver();
    // The game's shaders are GLSL; every other driver keeps its built-in materials.
    if (!driver || driver->getDriverType() != irr::video::EDT_OPENGL) return fallback;
    irr::video::IGPUProgrammingServices* gpu = driver->getGPUProgrammingServices();
    if (!gpu) return fallback;
    const std::string base = std::string("shaders/") + getShaderName(slot);
    irr::io::IFileSystem* files = engine_.device() ? engine_.device()->getFileSystem() : nullptr;
    std::string vertex, pixel;
    // The engine links a program without a missing stage and calls it a success.
    if (!files || !readSource(files, base + "_vs.glsl", vertex) || !readSource(files, base + "_ps.glsl", pixel))
        return fallback;
    defineVariant(slot, vertex);
    defineVariant(slot, pixel);
    const irr::s32 compiled = gpu->addHighLevelShaderMaterial(
        vertex.c_str(), "main", irr::video::EVST_VS_1_1, pixel.c_str(), "main", irr::video::EPST_PS_2_0, this,
        static_cast<irr::video::E_MATERIAL_TYPE>(fallback), slot);
    if (compiled < 0) return fallback;
    ShaderRenderer* renderer = new ShaderRenderer(driver, compiled);
    const irr::s32 wrapped = driver->addMaterialRenderer(renderer, "ShaderRenderer");
    // The driver keeps it for its lifetime. A reference of ours would close
    // a cycle: the engine's compiled renderer holds us as its callback.
    renderer->drop();
    return wrapped < 0 ? fallback : wrapped;
}

void ShaderMaterials::OnSetConstants(IMaterialRendererServices* services, irr::s32 userData)
{
    if (!services) return;
    switch (userData) {
    case kShaderLit:
    case kShaderLitSpecular:
    case kShaderLitDetail:
        setLitConstants(services, userData);
        break;
    case kShaderWater:
        setWaterConstants(services);
        break;
    case kShaderVertexColour:
        setInt(services, "g_linearFog", linearFog_ ? 1 : 0);
        break;
    default:
        break;
    }
}

void ShaderMaterials::setLitConstants(IMaterialRendererServices* services, int slot)
{
    setFloat(services, "fog_dist", 10.f);
    setFloat(services, "fog_start", 0.f);
    const float fogColour[3] = {kLakeRed, kLakeGreen, kLakeBlue};
    services->setPixelShaderConstant("fog_color", fogColour, 3);
    if (irr::video::IVideoDriver* driver = services->getVideoDriver())
        services->setVertexShaderConstant("g_world", driver->getTransform(irr::video::ETS_WORLD).pointer(), 16);
    setInt(services, "g_linearFog", linearFog_ ? 1 : 0);
    setInt(services, "tex", 0);
    if (slot == kShaderLitDetail) {
        setInt(services, "g_enableDetail", 1);
        // Course loading moves the detail texture to layer 3.
        setInt(services, "detailmap", 3);
    }
    setInt(services, "g_enableSpectral", slot == kShaderLitSpecular ? 1 : 0);
}

void ShaderMaterials::setWaterConstants(IMaterialRendererServices* services)
{
    setInt(services, "g_enableReflect", reflectionCamera_ ? 1 : 0);
    irr::video::IVideoDriver* driver = services->getVideoDriver();
    if (reflectionCamera_ && driver) {
        const irr::core::matrix4 viewWorld =
            reflectionCamera_->getViewMatrix() * driver->getTransform(irr::video::ETS_WORLD);
        const irr::core::matrix4 reflected = reflectionCamera_->getProjectionMatrix() * viewWorld;
        services->setVertexShaderConstant("g_reflectWorldViewProj", reflected.pointer(), 16);
    }
    const float time = static_cast<float>(waterTimeMs_) / 100000.f;
    services->setVertexShaderConstant("g_time", &time, 1);
    const float waterColour[4] = {kLakeRed, kLakeGreen, kLakeBlue, 0.7f};
    services->setPixelShaderConstant("g_waterColor", waterColour, 4);
    setInt(services, "g_texNormalMap", 0);
    setInt(services, "g_texReflect", 1);
    setInt(services, "g_texRefract", 2);
    setInt(services, "g_linearFog", linearFog_ ? 1 : 0);
}

} // namespace kelvane
