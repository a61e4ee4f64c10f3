/*
 * Implements the base of the UI tree: ownership, layout, drawing and hit testing. Changes that
 * affect size or place climb to the topmost control and tell its owner, if it has one, that the
 * layout is stale. Layout asks for a minimum width, then for a minimum height at a given width,
 * and arrange() hands the rects down. Removal through queue_free() only sets a flag, which drawing
 * and hit testing honour at once; sweep_queued() later destroys the flagged children.
 */
#include "engine/ui/control.h"

#include <algorithm>

#include "engine/ui/ui_root.h"

namespace engine {

namespace {

// Moves the start edge when the span is smaller than min. For 10 to 30 with min 40, End keeps 10,
// Begin gives 30 - 40 = -10, and Both gives 10 - 20 / 2 = 0.
float grow_start(float start, float end, float min, Grow grow) {
    const float size = end - start;
    if (size >= min) return start;
    switch (grow) {
        case Grow::End: return start;
        case Grow::Begin: return end - min;
        case Grow::Both: return start - (min - size) * 0.5f;
    }
    return start;
}

// Amber: it stands out against the blue borders and dark panels the game uses everywhere.
constexpr StyleBox FOCUS_RING{{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, {1.0f, 0.78f, 0.28f, 1.0f}, 3.0f};

}  // namespace

Control::Control(std::string name)
    : name_(std::move(name)), alive_(std::make_shared<char>('\0')) {}

Control::~Control() = default;

void Control::adopt(std::unique_ptr<Control> child) {
    if (!child) return;
    child->parent_ = this;
    children_.push_back(std::move(child));
    mark_layout_dirty();
}

std::unique_ptr<Control> Control::take_child(Control* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Control> out = std::move(*it);
    // The slot is already empty after the move, so erasing it destroys nothing.
    children_.erase(it);
    out->parent_ = nullptr;
    mark_layout_dirty();
    return out;
}

void Control::queue_free() {
    // The top of a UiRoot's tree belongs to the root, not to a parent.
    if (queued_free_ || owner_ != nullptr) return;
    // The control stays in its parent's list until sweep_queued(), so a callback running inside it
    // is not left with a destroyed object.
    queued_free_ = true;
    mark_layout_dirty();
    const Control* top = this;
    while (top->parent_ != nullptr) top = top->parent_;
    if (top->owner_ != nullptr) top->owner_->note_queued_free();
}

bool Control::is_visible_in_tree() const {
    for (const Control* c = this; c != nullptr; c = c->parent_) {
        if (!c->visible_ || c->queued_free_) return false;
    }
    return true;
}

void Control::set_visible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    mark_layout_dirty();
}

// Opacity changes no size, so the layout is not marked dirty.
void Control::set_opacity(float opacity) { opacity_ = std::clamp(opacity, 0.0f, 1.0f); }

void Control::set_min_size(glm::vec2 size) {
    if (size == min_size_) return;
    min_size_ = size;
    mark_layout_dirty();
}

void Control::set_h_flags(SizeFlags flags) {
    h_flags_ = flags;
    mark_layout_dirty();
}

void Control::set_v_flags(SizeFlags flags) {
    v_flags_ = flags;
    mark_layout_dirty();
}

void Control::set_anchors(float left, float top, float right, float bottom) {
    anchors_ = {left, top, right, bottom};
    mark_layout_dirty();
}

void Control::set_offsets(float left, float top, float right, float bottom) {
    offsets_ = {left, top, right, bottom};
    mark_layout_dirty();
}

void Control::set_full_rect(float margin) {
    set_anchors(0.0f, 0.0f, 1.0f, 1.0f);
    // The far edges take a negative offset to move inwards: margin 10 in a parent 200 wide spans
    // 10 to 190.
    set_offsets(margin, margin, -margin, -margin);
}

void Control::set_grow(Grow horizontal, Grow vertical) {
    grow_h_ = horizontal;
    grow_v_ = vertical;
    mark_layout_dirty();
}

void Control::mark_layout_dirty() {
    const Control* top = this;
    while (top->parent_ != nullptr) top = top->parent_;
    if (top->owner_ != nullptr) top->owner_->invalidate_layout();
}

UiTransform Control::own_transform(const UiTransform& parent) const {
    if (scale_ == glm::vec2(1.0f)) return parent;
    return parent.then_scaled_about(glm::vec2{rect_.x, rect_.y} + pivot_, scale_);
}

UiTransform Control::screen_transform() const {
    // Outermost first: each ancestor's scale wraps what its descendants do.
    std::vector<const Control*> chain;
    for (const Control* c = this; c != nullptr; c = c->parent_) chain.push_back(c);
    UiTransform t;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) t = (*it)->own_transform(t);
    return t;
}

// --- layout ---

float Control::min_width(const LayoutContext& ctx) {
    // The pass number is the cache key: a minimum is worked out once per pass, and a later change
    // shows only under a new pass number.
    if (min_w_pass_ != ctx.pass) {
        min_w_pass_ = ctx.pass;
        min_w_ = std::max({min_size_.x, content_min_width(ctx), children_min_width(ctx)});
    }
    return min_w_;
}

float Control::min_height(const LayoutContext& ctx, float width) {
    // Height depends on width, so both form the key. Only the last width is kept; asking with two
    // widths in turn recomputes each time.
    if (min_h_pass_ != ctx.pass || min_h_for_w_ != width) {
        min_h_pass_ = ctx.pass;
        min_h_for_w_ = width;
        min_h_ = std::max(
            {min_size_.y, content_min_height(ctx, width), children_min_height(ctx, width)});
    }
    return min_h_;
}

void Control::arrange(const LayoutContext& ctx, const Rect& rect) {
    rect_ = rect;
    on_arranged(ctx);
    arrange_children(ctx);
}

float Control::children_min_width(const LayoutContext& ctx) {
    float need = 0.0f;
    for_each_live_child([&](Control& c) {
        const float span = c.anchors_.right - c.anchors_.left;
        // A child whose left and right anchors coincide does not widen with the parent, so no
        // parent width could satisfy it and it sets no requirement.
        if (span <= 0.0f) return;
        const float fixed = c.offsets_.right - c.offsets_.left;
        // Solves span · W + fixed >= minimum for the parent width W. Anchors 0 to 0.5 with offsets
        // 10 and -10 and a minimum of 80 need (80 + 20) / 0.5 = 200.
        need = std::max(need, (c.min_width(ctx) - fixed) / span);
    });
    return need;
}

float Control::children_min_height(const LayoutContext& ctx, float width) {
    float need = 0.0f;
    for_each_live_child([&](Control& c) {
        const float span = c.anchors_.bottom - c.anchors_.top;
        if (span <= 0.0f) return;
        // This is the width anchored_rect() settles on for the same parent width, so both ask for
        // the same height.
        const float child_w =
            std::max((c.anchors_.right - c.anchors_.left) * width + c.offsets_.right -
                         c.offsets_.left,
                     c.min_width(ctx));
        const float fixed = c.offsets_.bottom - c.offsets_.top;
        need = std::max(need, (c.min_height(ctx, child_w) - fixed) / span);
    });
    return need;
}

Rect Control::anchored_rect(const LayoutContext& ctx, Control& child) const {
    const Edges& a = child.anchors_;
    const Edges& o = child.offsets_;
    float left = rect_.x + a.left * rect_.w + o.left;
    const float right = rect_.x + a.right * rect_.w + o.right;
    const float min_w = child.min_width(ctx);
    left = grow_start(left, right, min_w, child.grow_h_);
    // With Grow::Both only the start edge has moved, by half the shortfall, so the minimum is
    // applied again to get the full width.
    const float w = std::max(right - left, min_w);

    float top = rect_.y + a.top * rect_.h + o.top;
    const float bottom = rect_.y + a.bottom * rect_.h + o.bottom;
    const float min_h = child.min_height(ctx, w);
    top = grow_start(top, bottom, min_h, child.grow_v_);
    const float h = std::max(bottom - top, min_h);
    return {left, top, w, h};
}

void Control::arrange_children(const LayoutContext& ctx) {
    for_each_live_child([&](Control& c) { c.arrange(ctx, anchored_rect(ctx, c)); });
}

// --- drawing and hit testing ---

void Control::draw_tree(DrawContext ctx) const {
    if (!visible_ || queued_free_) return;
    // ctx is a copy, so changes to transform, opacity and clip reach the descendants but not the
    // siblings.
    ctx.transform = own_transform(ctx.transform);
    ctx.opacity *= opacity_;
    if (ctx.opacity <= 0.0f) return;
    draw_self(ctx);
    if (children_.empty()) return;
    // The clip is narrowed after draw_self(), so it limits the children and not the control's own
    // drawing.
    if (clips_children()) ctx.narrow_clip(rect_);
    for (const auto& c : children_) c->draw_tree(ctx);
}

void Control::draw_focus_ring(const DrawContext& ctx, float radius) const {
    if (ctx.focused != this) return;
    StyleBox ring = FOCUS_RING;
    ring.radius = radius;
    ctx.rect(rect_, ring);
}

// Tries children in reverse drawing order, so the topmost one wins. A child can be hit outside its
// parent's rect unless the parent clips its children. Controls with the Pass filter are appended
// to `passed` after their descendants, so inner ones come first.
Control* Control::hit_test(glm::vec2 p, const UiTransform& parent, bool clipped,
                           const Rect& clip, std::vector<Control*>* passed) {
    if (!visible_ || queued_free_) return nullptr;
    const UiTransform t = own_transform(parent);
    const Rect screen = t.apply(rect_);
    if (!children_.empty()) {
        bool child_clipped = clipped;
        Rect child_clip = clip;
        if (clips_children()) {
            child_clip = clipped ? intersect_rects(clip, screen) : screen;
            child_clipped = true;
        }
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
            if (Control* hit = (*it)->hit_test(p, t, child_clipped, child_clip, passed)) {
                return hit;
            }
        }
    }
    // Ignore skips only this control; its children were tested above.
    if (filter_ == PointerFilter::Ignore) return nullptr;
    if ((clipped && !clip.contains(p)) || !screen.contains(p)) return nullptr;
    if (filter_ == PointerFilter::Stop) return this;
    if (passed != nullptr) passed->push_back(this);
    return nullptr;
}

void Control::sweep_queued() {
    // Erasing a child destroys its whole subtree, so only the survivors are walked next.
    std::erase_if(children_, [](const auto& c) { return c->queued_free_; });
    for (const auto& c : children_) c->sweep_queued();
}

void Control::notify_pointer(const PointerEvent& e) const {
    if (!on_pointer_) return;
    // A copy: the callback may replace itself or free this control's subtree.
    auto callback = on_pointer_;
    callback(e);
}

}  // namespace engine
