#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/draw_list.h"
#include "engine/ui/style_box.h"
#include "engine/ui/ui_transform.h"

namespace engine {

class Control;

// The state a control draws under. Controls hand it layout-space geometry; it records final
// pixels: transform, opacity and clip are applied here and nowhere else.
struct DrawContext {
    DrawList& out;
    const TextMeasurer& measurer;
    const Control* hovered = nullptr;
    const Control* pressed = nullptr;  // captured with the pointer inside it
    const Control* focused = nullptr;
    UiTransform transform;
    float opacity = 1.0f;
    bool clipped = false;
    Rect clip;

    // The clip narrowed to `layout_rect` (both apply to what follows).
    void narrow_clip(const Rect& layout_rect);
    // False when `layout_rect` lies wholly outside the clip, so drawing it is wasted.
    bool may_show(const Rect& layout_rect) const;

    void rect(const Rect& layout_rect, const StyleBox& style) const;
    // `origin` is the top-left corner of the line box.
    void text(glm::vec2 origin, const std::string& utf8, float font_px, glm::vec4 color) const;
    void image(const Rect& layout_rect, const ImageRef& image, glm::vec4 tint) const;

private:
    glm::vec4 faded(glm::vec4 c) const { return {c.r, c.g, c.b, c.a * opacity}; }
    void push(UiCommand&& cmd) const;
};

Rect intersect_rects(const Rect& a, const Rect& b);

}  // namespace engine
