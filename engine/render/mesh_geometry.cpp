/*
 * Builds the shared box, quad and cylinder as vertex and index lists in plain memory, without
 * touching GL. Each builder appends vertices through add_vertex, keeps the indices it returns and
 * passes them to add_triangle with the direction the face should point. Corners are repeated
 * wherever neighbouring faces need different normals, which keeps the edges sharp. SceneRenderer
 * applies an item's real dimensions later, in its vertex shader.
 */
#include "engine/render/mesh_geometry.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

namespace {

// Adds a triangle wound so that its face points along `outward`; the builders then need not get
// every winding right by hand.
void add_triangle(MeshGeometry& g, std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 outward) {
    const glm::vec3 pa = g.vertices[a].position;
    const glm::vec3 face = glm::cross(g.vertices[b].position - pa, g.vertices[c].position - pa);
    // A negative dot product means a, b, c turn clockwise seen from outside, and swapping two of
    // them reverses the triangle. Back-face culling relies on this.
    if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
    g.indices.insert(g.indices.end(), {a, b, c});
}

std::uint32_t add_vertex(MeshGeometry& g, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    g.vertices.push_back({p, n, uv});
    return static_cast<std::uint32_t>(g.vertices.size() - 1);
}

}  // namespace

MeshGeometry MeshGeometry::unit_box() {
    MeshGeometry g;
    // Each face: its normal and two in-plane axes.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const glm::vec3 n = f[0], u = f[1], v = f[2];
        std::uint32_t idx[4];
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i) {
            // For the +x face, corner (-1, -1) gives 0.5 * ((1,0,0) + (0,0,1) + (0,-1,0)) = (0.5,
            // -0.5, 0.5) with uv (0, 1); v runs downwards, so bottom corners get v = 1.
            const glm::vec3 p = 0.5f * (n + corners[i][0] * u + corners[i][1] * v);
            idx[i] = add_vertex(g, p, n, {0.5f + 0.5f * corners[i][0], 0.5f - 0.5f * corners[i][1]});
        }
        add_triangle(g, idx[0], idx[1], idx[2], n);
        add_triangle(g, idx[0], idx[2], idx[3], n);
    }
    return g;
}

MeshGeometry MeshGeometry::unit_quad() {
    MeshGeometry g;
    const glm::vec3 n{0, 0, 1};
    const std::uint32_t a = add_vertex(g, {-0.5f, -0.5f, 0}, n, {0, 1});
    const std::uint32_t b = add_vertex(g, {0.5f, -0.5f, 0}, n, {1, 1});
    const std::uint32_t c = add_vertex(g, {0.5f, 0.5f, 0}, n, {1, 0});
    const std::uint32_t d = add_vertex(g, {-0.5f, 0.5f, 0}, n, {0, 0});
    add_triangle(g, a, b, c, n);
    add_triangle(g, a, c, d, n);
    return g;
}

MeshGeometry MeshGeometry::unit_cylinder(int radial_segments) {
    MeshGeometry g;
    // Fewer than three segments enclose no area, so lower requests become 3.
    const int segments = std::max(radial_segments, 3);
    const float step = 6.28318530718f / static_cast<float>(segments);
    // Side: one column of two vertices per segment edge, the seam doubled for the uv wrap.
    for (int i = 0; i <= segments; ++i) {
        const float a = step * static_cast<float>(i);
        const glm::vec3 radial{std::cos(a), 0.0f, std::sin(a)};
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        add_vertex(g, radial + glm::vec3(0, -0.5f, 0), radial, {u, 1});
        add_vertex(g, radial + glm::vec3(0, 0.5f, 0), radial, {u, 0});
    }
    for (int i = 0; i < segments; ++i) {
        // Column i owns vertices 2i (bottom) and 2i + 1 (top), so the panel for i = 1 joins 2, 4,
        // 5 and 3. The doubled seam column lets the last panel use i + 1 without wrapping.
        const auto b0 = static_cast<std::uint32_t>(2 * i);
        const float mid = step * (static_cast<float>(i) + 0.5f);
        const glm::vec3 outward{std::cos(mid), 0.0f, std::sin(mid)};
        add_triangle(g, b0, b0 + 2, b0 + 3, outward);
        add_triangle(g, b0, b0 + 3, b0 + 1, outward);
    }
    // Caps: a centre and a ring each.
    for (float y : {0.5f, -0.5f}) {
        const glm::vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
        const std::uint32_t centre = add_vertex(g, {0, y, 0}, n, {0.5f, 0.5f});
        const std::uint32_t first = centre + 1;
        for (int i = 0; i < segments; ++i) {
            const float a = step * static_cast<float>(i);
            add_vertex(g, {std::cos(a), y, std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f - 0.5f * std::sin(a)});
        }
        for (int i = 0; i < segments; ++i) {
            const auto a = first + static_cast<std::uint32_t>(i);
            // The cap rings have no doubled seam, so the last triangle wraps: with 4 segments, i =
            // 3 joins ring vertices 3 and 0.
            const auto b = first + static_cast<std::uint32_t>((i + 1) % segments);
            add_triangle(g, centre, a, b, n);
        }
    }
    return g;
}

}  // namespace engine
