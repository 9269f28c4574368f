/*
 * Serialises a mesh into nested binary chunks held in strings. Bodies are built from the inside
 * out, because chunk writes the length of a finished body in front of it. threeDsFile gathers
 * positions, texture coordinates and faces in one pass each over vertices and indices, then wraps
 * them level by level.
 */
#include "tools/assetgen/ThreeDsText.h"

#include <cstring>
#include <stdexcept>

namespace kelvane::assetgen {

namespace {

// Low byte first; bits above the lowest 16 are dropped, which is why threeDsFile checks its counts
// beforehand.
void put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, unsigned long v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Copies the bit pattern, so that put32 fixes the byte order whatever the host's is.
void putFloat(std::string& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put32(out, bits);
}

// A chunk: id, length including its 6-byte header, then the body.
std::string chunk(unsigned id, const std::string& body) {
    std::string out;
    put16(out, id);
    put32(out, body.size() + 6);
    return out + body;
}

} // namespace

std::string threeDsFile(const MeshData& mesh, const std::string& objectName) {
    if (mesh.vertices.size() > 65535 || mesh.indices.size() / 3 > 65535) throw std::runtime_error("mesh too large for 3DS");
    std::string vertices, uvs, faces, version, meshVersion;
    put16(vertices, static_cast<unsigned>(mesh.vertices.size()));
    put16(uvs, static_cast<unsigned>(mesh.vertices.size()));
    for (const Vertex& v : mesh.vertices) {
        putFloat(vertices, v.position.x);
        putFloat(vertices, v.position.z);
        putFloat(vertices, v.position.y);
        putFloat(uvs, v.u);
        putFloat(uvs, 1.0f - v.v);
    }
    put16(faces, static_cast<unsigned>(mesh.indices.size() / 3));
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        put16(faces, mesh.indices[i]);
        // Second and third corner change places: triangle 0, 1, 2 is stored as 0, 2, 1, followed
        // by a zero flags word.
        put16(faces, mesh.indices[i + 2]);
        put16(faces, mesh.indices[i + 1]);
        put16(faces, 0);
    }
    const std::string trimesh = chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4140, uvs) + chunk(0x4120, faces));
    // The zero byte ends the name; the mesh chunk follows it directly.
    const std::string object = chunk(0x4000, objectName + std::string(1, '\0') + trimesh);
    put32(meshVersion, 3);
    const std::string editor = chunk(0x3D3D, chunk(0x3D3E, meshVersion) + object);
    put32(version, 3);
    return chunk(0x4D4D, chunk(0x0002, version) + editor);
}

} // namespace kelvane::assetgen
