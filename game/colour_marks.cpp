#include "game/colour_marks.h"

#include <array>

#include "engine/scene/mesh_instance.h"

namespace kelbix {

namespace {

struct MarkEntry {
    std::string_view colour;
    std::string_view mark;
    std::string_view glyph;
};

// Brown never reaches a screw, but the table covers the whole palette so that a box label never
// loses its mark.
constexpr std::array<MarkEntry, 10> MARKS{{
    {"Red", "circle", "\u25cf"},
    {"Pink", "heart", "\u2665"},
    {"Blue", "square", "\u25a0"},
    {"Green", "triangle", "\u25b2"},
    {"Yellow", "star", "\u2721"},
    {"Orange", "cross", "\u271a"},
    {"Purple", "diamond", "\u25c6"},
    {"Teal", "ring", "\u25cb"},
    {"White", "bar", "\u25ac"},
    {"Brown", "hexagon", "\u2b22"},
}};

// Front of the groove's box, so a mark stands as far proud of the head as the cross did.
constexpr float MARK_Z = 0.04f;
constexpr float MARK_DEPTH = 0.018f;
// (0, 90, 90) turns a cylinder's axis from +y to +z with its first corner pointing up; x then
// spins it about that axis.
constexpr glm::vec3 FACE_UP{0.0f, 90.0f, 90.0f};

MarkPiece plate(float radius, int segments, glm::vec3 position, float spin_degrees = 0.0f) {
    MarkPiece p;
    p.shape = engine::cylinder_shape(radius, radius, MARK_DEPTH, segments);
    p.position = position;
    p.rotation_degrees = FACE_UP + glm::vec3(spin_degrees, 0.0f, 0.0f);
    return p;
}

MarkPiece block(float width, float height, glm::vec3 position) {
    MarkPiece p;
    p.shape = engine::box_shape({width, height, MARK_DEPTH});
    p.position = position;
    return p;
}

}  // namespace

std::string ColourMarks::mark_for_colour(std::string_view colour_name) const {
    for (const auto& entry : MARKS)
        if (entry.colour == colour_name) return std::string(entry.mark);
    return {};
}

std::string ColourMarks::glyph_for_mark(std::string_view mark) const {
    if (mark.empty()) return {};
    for (const auto& entry : MARKS)
        if (entry.mark == mark) return std::string(entry.glyph);
    return {};
}

std::vector<std::string> ColourMarks::marks() const {
    std::vector<std::string> out;
    for (const auto& entry : MARKS) out.emplace_back(entry.mark);
    return out;
}

std::vector<MarkPiece> ColourMarks::pieces_for_mark(std::string_view mark) const {
    const glm::vec3 at{0.0f, 0.0f, MARK_Z};
    if (mark == "circle") return {plate(0.075f, 24, at)};
    if (mark == "triangle") return {plate(0.1f, 3, at - glm::vec3(0.0f, 0.015f, 0.0f))};
    if (mark == "square") return {block(0.13f, 0.13f, at)};
    if (mark == "diamond") {
        // Narrower than high, so it never reads as a square turned on its corner.
        MarkPiece p = plate(0.1f, 4, at);
        p.scale = {1.0f, 1.0f, 0.62f};
        return {p};
    }
    if (mark == "star") return {plate(0.1f, 3, at), plate(0.1f, 3, at, 180.0f)};
    if (mark == "cross") return {block(0.17f, 0.055f, at), block(0.055f, 0.17f, at + glm::vec3(0, 0, 0.001f))};
    if (mark == "ring") {
        // The hole is a disc in the head's colour just in front of the outer disc.
        MarkPiece hole = plate(0.048f, 24, at + glm::vec3(0.0f, 0.0f, 0.001f));
        hole.head_colour = true;
        return {plate(0.088f, 24, at), hole};
    }
    if (mark == "bar") return {block(0.19f, 0.06f, at)};
    if (mark == "heart") {
        return {plate(0.046f, 20, at + glm::vec3(-0.04f, 0.03f, 0.0f)),
                plate(0.046f, 20, at + glm::vec3(0.04f, 0.03f, 0.0f)),
                plate(0.086f, 4, at + glm::vec3(0.0f, -0.014f, 0.0f))};
    }
    if (mark == "hexagon") return {plate(0.085f, 6, at)};
    return {};
}

}  // namespace kelbix
