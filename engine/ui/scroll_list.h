#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/ui/control.h"
#include "engine/ui/style_box.h"

namespace engine {

// A vertical scrolling view. Its children are as wide as the view and as tall as they need
// (at least the view's height when they fill vertically), stacked at the top and shifted up by
// the scroll offset; what falls outside the view is clipped, for drawing and for the pointer.
// Scrolls by the wheel and by dragging, also a drag that began on a button in it once it has
// travelled past the drag threshold (the button's press is then cancelled). Catches the
// pointer.
//
// While the content is taller than the view, a scroll bar in a gutter at the right edge shows
// that the list scrolls and how far; the children are narrowed by the gutter then.
//
// Wheel events: `relative.y` is in wheel steps, positive away from the user, which scrolls
// towards the top.
class ScrollList : public Control {
public:
    explicit ScrollList(std::string name = {});

    const char* type_name() const override { return "ScrollList"; }

    // Pixels the content is shifted up; kept within 0 and max_scroll() at layout.
    float scroll_offset() const { return offset_; }
    void set_scroll_offset(float offset);
    // From the last layout.
    float content_height() const { return content_h_; }
    float max_scroll() const;

    float wheel_step() const { return wheel_step_; }
    void set_wheel_step(float px) { wheel_step_ = px; }
    float drag_threshold() const { return drag_threshold_; }
    void set_drag_threshold(float px) { drag_threshold_ = px; }

    // From the last layout: whether the bar shows, and where its track and thumb lie in layout
    // space.
    bool shows_bar() const { return bar_shown_; }
    Rect bar_track_rect() const;
    Rect bar_thumb_rect() const;
    void set_bar_looks(const StyleBox& track, const StyleBox& thumb) {
        bar_track_ = track;
        bar_thumb_ = thumb;
    }

protected:
    float children_min_width(const LayoutContext& ctx) override;
    float children_min_height(const LayoutContext&, float) override { return 0.0f; }
    void arrange_children(const LayoutContext& ctx) override;
    bool clips_children() const override { return true; }
    void draw_self(const DrawContext& ctx) const override;

    void pointer_pressed(const PointerEvent& e) override;
    void pointer_moved(const PointerEvent& e, bool inside) override;
    bool claims_drag(glm::vec2 from, glm::vec2 to) const override;
    void begin_drag(glm::vec2 from) override;
    bool wheel(const PointerEvent& e) override;

private:
    float offset_ = 0.0f;
    float content_h_ = 0.0f;
    float wheel_step_ = 48.0f;
    float drag_threshold_ = 12.0f;
    float drag_from_y_ = 0.0f;
    float drag_from_offset_ = 0.0f;
    bool bar_shown_ = false;
    StyleBox bar_track_{{1.0f, 1.0f, 1.0f, 0.08f}, 3.0f, {}, 0.0f};
    StyleBox bar_thumb_{{1.0f, 1.0f, 1.0f, 0.5f}, 3.0f, {}, 0.0f};
};

}  // namespace engine
