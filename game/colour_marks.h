#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/frame.h"

namespace kelbix {

// One mesh of a screw's mark, in the screw object's space (x right, y up, z towards the camera).
struct MarkPiece {
    engine::MeshShape shape;
    glm::vec3 position{0.0f};
    glm::vec3 rotation_degrees{0.0f};
    glm::vec3 scale{1.0f};
    // Drawn in the head's own colour instead of the mark colour: the hole of a ring.
    bool head_colour = false;
};

// A shape per screw colour that tells the colours apart without colour: on the screw heads, built
// from the scene's meshes in the mark colour, and as a font glyph in the box labels.
class ColourMarks {
public:
    // The mark's name ("triangle", ...); empty for a name outside the palette or an empty box.
    std::string mark_for_colour(std::string_view colour_name) const;
    // The glyph (UTF-8, in DejaVu Sans) that stands for the mark in text; empty for no mark.
    std::string glyph_for_mark(std::string_view mark) const;
    // The relief that replaces the cross groove, standing just proud of the head's top face;
    // empty for no mark.
    std::vector<MarkPiece> pieces_for_mark(std::string_view mark) const;
    // Every mark, in palette order.
    std::vector<std::string> marks() const;
};

}  // namespace kelbix
