/*
 * Turns a control's layout-space geometry into commands appended to the draw list. The rect, text
 * and image calls drop what cannot be seen, apply transform and opacity, then go through push,
 * which stamps the current clip on the command. Commands keep call order, so what is recorded
 * later comes later in the list.
 */
#include "engine/ui/draw_context.h"

#include <algorithm>
#include <utility>

namespace engine {

// Rects that do not meet give zero size, never negative: spans 0..10 and 20..30 give x 20, width
// max(0, 10 - 20) = 0.
Rect intersect_rects(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w);
    const float y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void DrawContext::narrow_clip(const Rect& layout_rect) {
    const Rect r = transform.apply(layout_rect);
    // The first clip is taken whole, since intersecting with the default empty `clip` would leave
    // nothing.
    clip = clipped ? intersect_rects(clip, r) : r;
    clipped = true;
}

bool DrawContext::may_show(const Rect& layout_rect) const {
    if (!clipped) return true;
    const Rect r = transform.apply(layout_rect);
    // Strict comparisons: a rect that merely touches the clip's edge counts as outside.
    return r.x < clip.x + clip.w && r.y < clip.y + clip.h && r.x + r.w > clip.x &&
           r.y + r.h > clip.y;
}

void DrawContext::push(UiCommand&& cmd) const {
    cmd.clipped = clipped;
    cmd.clip = clip;
    out.commands.push_back(std::move(cmd));
}

void DrawContext::rect(const Rect& layout_rect, const StyleBox& style) const {
    const bool has_fill = style.fill.a > 0.0f;
    const bool has_border = style.border_width > 0.0f && style.border.a > 0.0f;
    if ((!has_fill && !has_border) || opacity <= 0.0f || !may_show(layout_rect)) return;
    const float k = transform.length_scale();
    UiRectCmd cmd;
    cmd.rect = transform.apply(layout_rect);
    cmd.fill = faded(style.fill);
    cmd.radius = style.radius * k;
    cmd.border = faded(style.border);
    cmd.border_width = style.border_width * k;
    push(UiCommand{cmd, false, {}});
}

void DrawContext::text(glm::vec2 origin, const std::string& utf8, float font_px,
                       glm::vec4 color) const {
    // No clip test here, as only the origin is known; Label tests its own rect before calling.
    if (utf8.empty() || color.a <= 0.0f || opacity <= 0.0f) return;
    UiTextCmd cmd;
    cmd.origin = transform.apply(origin);
    cmd.text = utf8;
    // Glyphs keep their proportions, so a non-uniform scale takes the vertical factor, which
    // is what decides whether the line fits its box.
    cmd.font_px = font_px * std::abs(transform.scale.y);
    cmd.color = faded(color);
    push(UiCommand{std::move(cmd), false, {}});
}

void DrawContext::image(const Rect& layout_rect, const ImageRef& image, glm::vec4 tint) const {
    if (!image || opacity <= 0.0f || !may_show(layout_rect)) return;
    UiImageCmd cmd;
    cmd.rect = transform.apply(layout_rect);
    cmd.image = image;
    cmd.tint = faded(tint);
    push(UiCommand{std::move(cmd), false, {}});
}

}  // namespace engine
