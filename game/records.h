#pragma once

#include <string>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {
class Node;
class Control;
}  // namespace engine

namespace kelbix {

// World units; screen points use glm::dvec2 in view pixels.
using Vector = glm::dvec3;
// Red, green, blue, alpha, each 0 to 1.
using Color = glm::dvec4;

inline constexpr Color WHITE{1.0, 1.0, 1.0, 1.0};

// One palette entry.
struct ColorDef {
    std::string name;
    Color color = WHITE;
};

// One wooden panel of the layered object.
struct PartData {
    int id = 0;
    int parent_id = -1;
    int layer = 0;
    int grid_row = 0;
    int grid_col = 0;
    Vector pos{0.0, 0.0, 0.0};
    Vector size{1.0, 1.0, 1.0};
    double angle_deg = 0.0;
    Color mat_color = WHITE;
    engine::Node* node = nullptr;  // owned by the scene
    std::vector<int> screw_ids;
    bool visible_now = false;
    bool removed = false;
};

// One screw.
struct ScrewData {
    int id = 0;
    int part_id = 0;
    std::string color_name;
    Color color_value = WHITE;
    Vector local_offset{0.0, 0.0, 0.0};
    engine::Node* node = nullptr;  // owned by the scene
    bool removed = false;
};

// One of the four colour boxes at the top of the screen.
struct BoxSlot {
    int index = 0;
    bool unlocked = false;
    std::string color_name;
    Color color_value = WHITE;
    int capacity = 3;
    int filled = 0;
    int penalty = 0;
    // Display references, owned by the interface tree.
    engine::Control* panel = nullptr;
    engine::Control* label = nullptr;
    engine::Control* button = nullptr;
    engine::Control* hole_row = nullptr;
};

// One image pack of the registry.
struct ImagePack {
    std::string id;
    std::string title;
    std::string folder;
    std::string price_label = "$0.99";
    bool unlocked = false;
    bool active = false;
    std::vector<std::string> image_paths;
};

// A cleared level as stored: a number, or its decimal text when read back from storage.
using LevelEntry = std::variant<int, std::string>;

}  // namespace kelbix
