#pragma once
// Triangle meshes in the engine's coordinates (left-handed, y up) and their
// Wavefront OBJ text.

#include <string>
#include <vector>

namespace kelvane::assetgen {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
Vec3 cross(Vec3 a, Vec3 b);
float dot(Vec3 a, Vec3 b);
float length(Vec3 a);
Vec3 normalised(Vec3 a);

struct Vertex {
    Vec3 position;
    Vec3 normal;
    float u = 0, v = 0; // v = 0 is the picture's top row
};

struct MeshData {
    std::vector<Vertex> vertices;
    // Three indices per triangle, ordered so that (b - a) x (c - a) is the
    // outward normal, as the engine's own meshes are.
    std::vector<unsigned> indices;

    unsigned add(const Vertex& v);
    void triangle(unsigned a, unsigned b, unsigned c);
    void append(const MeshData& other);
};

// A flat-shaded polygon (3 or 4 corners in order around it) whose winding
// is chosen so that it faces towards `outward`; the corners' normals are set.
void addPolygon(MeshData& mesh, std::vector<Vertex> corners, Vec3 outward);

// The engine's OBJ reader mirrors x, flips v and reverses the corner order
// to go from OBJ's right-handed space to its own; this writes the inverse so
// that the loaded mesh is exactly `mesh`.
std::string objText(const MeshData& mesh, const std::string& comment);

} // namespace kelvane::assetgen
