#include "tools/assetgen/Lathe.h"

#include <cmath>

namespace kelvane::assetgen {

MeshData lathe(const std::vector<ProfilePoint>& profile, int segments) {
    MeshData mesh;
    const std::size_t n = profile.size();
    std::vector<float> along(n, 0.0f);
    for (std::size_t k = 1; k < n; ++k)
        along[k] = along[k - 1] + std::hypot(profile[k].radius - profile[k - 1].radius, profile[k].y - profile[k - 1].y);
    // Each profile segment gets its own ring pair, so that creases between
    // segments stay sharp.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const ProfilePoint& p0 = profile[k];
        const ProfilePoint& p1 = profile[k + 1];
        const float dr = p1.radius - p0.radius, dy = p1.y - p0.y;
        const float len = std::hypot(dr, dy);
        if (len <= 0.0f) continue;
        // The profile's outward normal in the (radius, y) plane.
        const float nr = dy / len, ny = -dr / len;
        const auto base = static_cast<unsigned>(mesh.vertices.size());
        for (int s = 0; s <= segments; ++s) {
            const float phi = 6.2831853f * s / segments;
            const float c = std::cos(phi), sn = std::sin(phi);
            for (int e = 0; e < 2; ++e) {
                const ProfilePoint& p = e == 0 ? p0 : p1;
                Vertex v;
                v.position = {p.radius * c, p.y, p.radius * sn};
                v.normal = normalised({nr * c, ny, nr * sn});
                v.u = static_cast<float>(s) / segments;
                v.v = 1.0f - along[k + e] / along[n - 1];
                mesh.add(v);
            }
        }
        for (int s = 0; s < segments; ++s) {
            const unsigned a = base + 2 * s, b = a + 1, c = a + 2, d = a + 3;
            // a bottom, b top, c and d the next step around.
            mesh.triangle(a, b, c);
            mesh.triangle(b, d, c);
        }
    }
    return mesh;
}

} // namespace kelvane::assetgen
