#pragma once

#include <string>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/image/image.h"

namespace engine {

// Rectangles are in view pixels, x to the right and y downwards.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// A rounded panel with a border; radius 0 gives square corners, border width 0 no border.
struct UiRectCmd {
    Rect rect;
    glm::vec4 fill{0.0f};
    float radius = 0.0f;
    glm::vec4 border{0.0f};
    float border_width = 0.0f;
};

// One line of text; `origin` is the top-left corner of the line box of height
// TextMeasurer::line_height(font_px).
struct UiTextCmd {
    glm::vec2 origin{0.0f};
    std::string text;  // UTF-8
    float font_px = 15.0f;
    glm::vec4 color{1.0f};
};

struct UiImageCmd {
    Rect rect;
    ImageRef image;
    glm::vec4 tint{1.0f};
};

// Everything in final pixels: scaling and opacity are applied before a command is recorded.
struct UiCommand {
    std::variant<UiRectCmd, UiTextCmd, UiImageCmd> item;
    bool clipped = false;
    Rect clip;
};

struct DrawList {
    std::vector<UiCommand> commands;
    void clear() { commands.clear(); }
};

// Text metrics for layout; the real one is backed by the font the renderer draws with.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual float line_height(float font_px) const = 0;
    virtual float measure(const std::string& utf8, float font_px) const = 0;
};

}  // namespace engine
