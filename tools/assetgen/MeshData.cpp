/*
 * Builds triangle meshes from shared vector arithmetic and turns them into OBJ text. Vertices go
 * in first and hand back their index, which triangles then refer to, so a vertex must be added
 * before a triangle is useful. Flat polygons pass through the same two steps, and the text writer
 * walks the finished arrays without changing them.
 */
#include "tools/assetgen/MeshData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvane::assetgen {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalised(Vec3 a) {
    const float l = length(a);
    // A zero vector has no direction, so it becomes straight up instead of dividing by zero.
    return l > 0.0f ? a * (1.0f / l) : Vec3{0, 1, 0};
}

unsigned MeshData::add(const Vertex& v) {
    vertices.push_back(v);
    return static_cast<unsigned>(vertices.size() - 1);
}

void MeshData::triangle(unsigned a, unsigned b, unsigned c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void MeshData::append(const MeshData& other) {
    // Taken before the insert, since the other mesh's indices count from its own first vertex:
    // with 10 vertices already here, its index 2 becomes 12.
    const auto base = static_cast<unsigned>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (unsigned i : other.indices) indices.push_back(base + i);
}

void addPolygon(MeshData& mesh, std::vector<Vertex> corners, Vec3 outward) {
    Vec3 n = cross(corners[1].position - corners[0].position, corners[2].position - corners[0].position);
    // If the first three corners of a quad enclose no area, for example because two coincide, the
    // other half still gives the plane.
    if (length(n) < 1e-6f && corners.size() == 4) n = cross(corners[2].position - corners[0].position, corners[3].position - corners[0].position);
    if (dot(n, outward) < 0) {
        std::reverse(corners.begin(), corners.end());
        n = n * -1.0f;
    }
    n = normalised(n);
    const auto base = static_cast<unsigned>(mesh.vertices.size());
    for (Vertex& c : corners) {
        c.normal = n;
        mesh.add(c);
    }
    mesh.triangle(base, base + 1, base + 2);
    if (corners.size() == 4) mesh.triangle(base, base + 2, base + 3);
}

std::string objText(const MeshData& mesh, const std::string& comment) {
    std::string out = "# " + comment + "\n";
    char line[160];
    // The game holds a mesh to this count, so that a file cut at a line end
    // is seen as cut.
    std::snprintf(line, sizeof line, "# %zu vertices, %zu faces\n", mesh.vertices.size(), mesh.indices.size() / 3);
    out += line;
    for (const Vertex& v : mesh.vertices) {
        std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", -v.position.x, v.position.y, v.position.z);
        out += line;
    }
    for (const Vertex& v : mesh.vertices) {
        // Every vertex writes one v, one vt and one vn, in array order, so a single number serves
        // all three references of a face corner.
        std::snprintf(line, sizeof line, "vt %.5f %.5f\n", v.u, 1.0f - v.v);
        out += line;
    }
    for (const Vertex& v : mesh.vertices) {
        std::snprintf(line, sizeof line, "vn %.4f %.4f %.4f\n", -v.normal.x, v.normal.y, v.normal.z);
        out += line;
    }
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        // OBJ counts from 1. Negating x mirrors the mesh and would turn its faces inside out,
        // hence the reversed corners: indices 0, 1, 2 give "f 3/3/3 2/2/2 1/1/1".
        const unsigned a = mesh.indices[i] + 1, b = mesh.indices[i + 1] + 1, c = mesh.indices[i + 2] + 1;
        std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", c, c, c, b, b, b, a, a, a);
        out += line;
    }
    return out;
}

} // namespace kelvane::assetgen
