/*
 * Places the children over one another at the top of the view, shifted up by one scroll offset,
 * and turns wheel steps and drags into changes of that offset. Layout measures the content height
 * and settles whether the bar shows; the scroll limit, the track, the thumb and the pointer
 * handlers all work from those stored results. A new offset only marks the layout dirty, so the
 * children move at the next layout pass.
 */
#include "engine/ui/scroll_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// The gutter the bar takes from the children, the bar's width inside it, and the shortest
// thumb that is still easy to see.
constexpr float GUTTER = 12.0f;
constexpr float BAR_WIDTH = 6.0f;
constexpr float MIN_THUMB = 24.0f;

}  // namespace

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
    auto tallest = [&](float width) {
        float tall = 0.0f;
        for_each_live_child([&](Control& c) {
            float h = c.min_height(ctx, width);
            if (c.v_flags().fill) h = std::max(h, r.h);
            tall = std::max(tall, h);
        });
        return tall;
    };
    // Narrowing for the bar only makes the content taller, so it keeps needing the bar.
    content_h_ = tallest(r.w);
    // A view no wider than the gutter goes without a bar, as the children would be left with no
    // width.
    bar_shown_ = content_h_ > r.h && r.w > GUTTER;
    const float width = bar_shown_ ? r.w - GUTTER : r.w;
    if (bar_shown_) content_h_ = tallest(width);
    // Clamped only now that the content height is known: content that shrank pulls an old offset
    // back, 500 to 200 if just 200 px are left to scroll.
    offset_ = std::clamp(offset_, 0.0f, max_scroll());
    for_each_live_child([&](Control& c) {
        float h = c.min_height(ctx, width);
        if (c.v_flags().fill) h = std::max(h, r.h);
        c.arrange(ctx, {r.x, r.y - offset_, width, h});
    });
}

Rect ScrollList::bar_track_rect() const {
    if (!bar_shown_) return {};
    const Rect& r = rect();
    // Centres the bar in the gutter: in a view 200 wide it starts at 200 - 9 = 191 and leaves 3 px
    // on either side.
    return {r.x + r.w - (GUTTER + BAR_WIDTH) * 0.5f, r.y, BAR_WIDTH, r.h};
}

Rect ScrollList::bar_thumb_rect() const {
    if (!bar_shown_) return {};
    const Rect track = bar_track_rect();
    // The thumb is to the track as the view is to the content: a 300 px view of 1200 px gets 75
    // px, while 6000 px would give 15 and is raised to 24.
    const float h = std::min(track.h, std::max(MIN_THUMB, track.h * track.h / content_h_));
    const float max = max_scroll();
    const float t = max > 0.0f ? offset_ / max : 0.0f;
    return {track.x, track.y + (track.h - h) * t, track.w, h};
}

void ScrollList::draw_self(const DrawContext& ctx) const {
    if (!bar_shown_) return;
    DrawContext own = ctx;
    own.narrow_clip(rect());
    own.rect(bar_track_rect(), bar_track_);
    own.rect(bar_thumb_rect(), bar_thumb_);
}

void ScrollList::pointer_pressed(const PointerEvent& e) { begin_drag(e.position); }

void ScrollList::begin_drag(glm::vec2 from) {
    drag_from_y_ = from.y;
    drag_from_offset_ = offset_;
}

void ScrollList::pointer_moved(const PointerEvent& e, bool) {
    // Counts from the start of the drag, not from the last move, so the content stays under the
    // pointer after it overshoots an end and returns.
    set_scroll_offset(
        std::clamp(drag_from_offset_ - (e.position.y - drag_from_y_), 0.0f, max_scroll()));
}

bool ScrollList::claims_drag(glm::vec2 from, glm::vec2 to) const {
    return max_scroll() > 0.0f && std::abs(to.y - from.y) > drag_threshold_;
}

bool ScrollList::wheel(const PointerEvent& e) {
    set_scroll_offset(std::clamp(offset_ - e.relative.y * wheel_step_, 0.0f, max_scroll()));
    // Taken even at the end of the range, so an outer list does not start scrolling instead.
    return true;
}

}  // namespace engine
