#include "engine/ui/scroll_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

ScrollList::ScrollList(std::string name) : Control(std::move(name)) {}

void ScrollList::set_scroll_offset(float offset) {
    if (offset == offset_) return;
    offset_ = offset;
    mark_layout_dirty();
}

float ScrollList::max_scroll() const { return std::max(0.0f, content_h_ - rect().h); }

float ScrollList::children_min_width(const LayoutContext& ctx) {
    float w = 0.0f;
    for_each_live_child([&](Control& c) { w = std::max(w, c.min_width(ctx)); });
    return w;
}

void ScrollList::arrange_children(const LayoutContext& ctx) {
    const Rect& r = rect();
    content_h_ = 0.0f;
    for_each_live_child([&](Control& c) {
        float h = c.min_height(ctx, r.w);
        if (c.v_flags().fill) h = std::max(h, r.h);
        content_h_ = std::max(content_h_, h);
    });
    offset_ = std::clamp(offset_, 0.0f, max_scroll());
    for_each_live_child([&](Control& c) {
        float h = c.min_height(ctx, r.w);
        if (c.v_flags().fill) h = std::max(h, r.h);
        c.arrange(ctx, {r.x, r.y - offset_, r.w, h});
    });
}

void ScrollList::pointer_pressed(const PointerEvent& e) { begin_drag(e.position); }

void ScrollList::begin_drag(glm::vec2 from) {
    drag_from_y_ = from.y;
    drag_from_offset_ = offset_;
}

void ScrollList::pointer_moved(const PointerEvent& e, bool) {
    set_scroll_offset(
        std::clamp(drag_from_offset_ - (e.position.y - drag_from_y_), 0.0f, max_scroll()));
}

bool ScrollList::claims_drag(glm::vec2 from, glm::vec2 to) const {
    return max_scroll() > 0.0f && std::abs(to.y - from.y) > drag_threshold_;
}

bool ScrollList::wheel(const PointerEvent& e) {
    set_scroll_offset(std::clamp(offset_ - e.relative.y * wheel_step_, 0.0f, max_scroll()));
    return true;
}

}  // namespace engine
