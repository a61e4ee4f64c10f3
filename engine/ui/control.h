#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/events.h"
#include "engine/ui/draw_context.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/layout_context.h"
#include "engine/ui/ui_transform.h"

namespace engine {

class UiRoot;

// What a control does with a pointer event that lands on it. Stop catches it. Pass and Ignore
// let it through to whatever lies below; a Pass control is still told of presses on it
// (see Control::set_on_pointer), an Ignore control is not. Children decide for themselves.
enum class PointerFilter : std::uint8_t { Stop, Pass, Ignore };

// Which way a control placed by anchors grows when its anchored size is below its minimum.
enum class Grow : std::uint8_t { End, Begin, Both };

// How a child of a row or column uses the row's space along one axis: `expand` asks for a
// share of the free space, `fill` stretches over the space it got (else it keeps its minimum
// and is aligned by the row).
struct SizeFlags {
    bool fill = true;
    bool expand = false;
};

// Left, top, right, bottom: fractions of the parent's rect for anchors, pixels for offsets.
struct Edges {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// One node of the interface tree. A parent owns its children; later children are drawn over
// earlier ones and get the pointer first. Outside rows, lists and other containers, a child is
// placed by anchors and offsets in its parent's rect and grows to its minimum size.
class Control {
public:
    explicit Control(std::string name = {});
    virtual ~Control();

    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    Control(Control&&) = delete;
    Control& operator=(Control&&) = delete;

    virtual const char* type_name() const { return "Control"; }
    // What inspection shows as the control's text; empty for controls without one.
    virtual std::string inspect_text() const { return {}; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    // --- tree ---
    Control* parent() const { return parent_; }
    // Every child in order, those queued for removal included until the frame ends.
    std::size_t child_count() const { return children_.size(); }
    Control* child(std::size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    template <class T>
    T* add_child(std::unique_ptr<T> child) {
        T* raw = child.get();
        adopt(std::unique_ptr<Control>(std::move(child)));
        return raw;
    }
    template <class T, class... Args>
    T* emplace_child(Args&&... args) {
        return add_child(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // Detaches a child at once and hands it over; null when `child` is not one of ours.
    std::unique_ptr<Control> take_child(Control* child);
    // Leaves layout, hit testing and drawing at once; the UiRoot destroys it at end_frame().
    void queue_free();
    bool is_queued_for_free() const { return queued_free_; }
    // Shown, every ancestor shown, and none of them queued for removal.
    bool is_visible_in_tree() const;

    // --- state ---
    bool visible() const { return visible_; }
    void set_visible(bool visible);
    // Disabled controls still catch the pointer but do not act on it.
    bool disabled() const { return disabled_; }
    void set_disabled(bool disabled) { disabled_ = disabled; }
    PointerFilter filter() const { return filter_; }
    void set_filter(PointerFilter filter) { filter_ = filter; }
    // Multiplies into the alpha of everything this control and its children draw.
    float opacity() const { return opacity_; }
    void set_opacity(float opacity);
    // Drawing and hit testing scale the control and its subtree about `pivot`, in pixels from
    // the control's top-left corner. Layout does not see the scale.
    glm::vec2 scale() const { return scale_; }
    void set_scale(glm::vec2 scale) { scale_ = scale; }
    glm::vec2 pivot() const { return pivot_; }
    void set_pivot(glm::vec2 pivot) { pivot_ = pivot; }

    // --- layout inputs ---
    glm::vec2 min_size() const { return min_size_; }
    void set_min_size(glm::vec2 size);
    SizeFlags h_flags() const { return h_flags_; }
    SizeFlags v_flags() const { return v_flags_; }
    void set_h_flags(SizeFlags flags);
    void set_v_flags(SizeFlags flags);
    void set_h_expand(bool expand) { set_h_flags({h_flags_.fill, expand}); }
    void set_v_expand(bool expand) { set_v_flags({v_flags_.fill, expand}); }
    const Edges& anchors() const { return anchors_; }
    const Edges& offsets() const { return offsets_; }
    void set_anchors(float left, float top, float right, float bottom);
    void set_offsets(float left, float top, float right, float bottom);
    // The parent's whole rect, less `margin` on every side.
    void set_full_rect(float margin = 0.0f);
    void set_grow(Grow horizontal, Grow vertical);

    // --- layout results (after UiRoot::layout) ---
    // In layout space: what the parent assigned, before any scale.
    const Rect& rect() const { return rect_; }
    // The rect as drawn and hit tested: this control's and its ancestors' scales applied.
    Rect screen_rect() const { return screen_transform().apply(rect_); }
    UiTransform screen_transform() const;

    // Expires when the control is destroyed; animations hold it to drop work on dead targets.
    std::weak_ptr<const void> alive_token() const { return alive_; }

    // Told of every pointer event delivered to this control: the press it catches, then the
    // moves and the release while it holds the capture; for a Pass control, presses on it.
    void set_on_pointer(std::function<void(const PointerEvent&)> callback) {
        on_pointer_ = std::move(callback);
    }

    // --- layout pass, called by parents ---
    float min_width(const LayoutContext& ctx);
    float min_height(const LayoutContext& ctx, float width);
    void arrange(const LayoutContext& ctx, const Rect& rect);

protected:
    void mark_layout_dirty();

    // Children not hidden and not queued for removal, in order.
    template <class F>
    void for_each_live_child(F&& fn) const {
        for (const auto& c : children_) {
            if (c->visible_ && !c->queued_free_) fn(*c);
        }
    }

    // Minimum of the control's own content (text, padding); children are added separately.
    virtual float content_min_width(const LayoutContext&) { return 0.0f; }
    virtual float content_min_height(const LayoutContext&, float /*width*/) { return 0.0f; }
    // What the children need of this control; by default anchored children that span part of
    // the rect ask for enough room to reach their minimum.
    virtual float children_min_width(const LayoutContext& ctx);
    virtual float children_min_height(const LayoutContext& ctx, float width);
    virtual void arrange_children(const LayoutContext& ctx);
    // Called once the control's rect is final, before its children are placed.
    virtual void on_arranged(const LayoutContext&) {}
    // The rect an anchored child gets inside this control's rect.
    Rect anchored_rect(const LayoutContext& ctx, Control& child) const;

    virtual void draw_self(const DrawContext&) const {}
    // The accent border that marks the focused control, over its own border; `radius` should
    // follow its look's corners. Nothing unless this control has the focus.
    void draw_focus_ring(const DrawContext& ctx, float radius) const;
    // Scroll lists clip their children, in drawing and in hit testing.
    virtual bool clips_children() const { return false; }

    // Pointer hooks; UiRoot only calls them for the left mouse button and touch.
    virtual void pointer_pressed(const PointerEvent&) {}
    virtual void pointer_moved(const PointerEvent&, bool /*inside*/) {}
    virtual void pointer_released(const PointerEvent&, bool /*inside*/) {}
    // The press ends without a release: the control was hidden or a scroll took the drag.
    virtual void pointer_cancelled() {}
    // Whether this control takes over a drag that started on a descendant.
    virtual bool claims_drag(glm::vec2 /*from*/, glm::vec2 /*to*/) const { return false; }
    virtual void begin_drag(glm::vec2 /*from*/) {}
    virtual bool wheel(const PointerEvent&) { return false; }

    // Whether the focus may rest here: Tab stops here, keys and typed text come here. A
    // disabled control should say no.
    virtual bool focusable() const { return false; }
    // Whether a press gives it the focus; buttons say no, so a clicked button shows no ring.
    virtual bool focus_on_press() const { return focusable(); }
    virtual bool wants_text_input() const { return false; }
    virtual void focus_changed(bool /*focused*/) {}
    virtual bool key_event(const KeyEvent&) { return false; }
    virtual bool text_event(const TextEvent&) { return false; }

private:
    friend class UiRoot;

    void adopt(std::unique_ptr<Control> child);
    void draw_tree(DrawContext ctx) const;
    UiTransform own_transform(const UiTransform& parent) const;
    // Top-most Stop control under `p`, children before their parent, later siblings first.
    // Pass controls met on the way are appended to `passed` when given.
    Control* hit_test(glm::vec2 p, const UiTransform& parent, bool clipped, const Rect& clip,
                      std::vector<Control*>* passed);
    // Destroys queued descendants.
    void sweep_queued();
    void notify_pointer(const PointerEvent& e) const;

    std::string name_;
    Control* parent_ = nullptr;
    UiRoot* owner_ = nullptr;  // set on the top control of a UiRoot's tree only
    std::vector<std::unique_ptr<Control>> children_;
    std::shared_ptr<const void> alive_;
    std::function<void(const PointerEvent&)> on_pointer_;

    bool visible_ = true;
    bool disabled_ = false;
    bool queued_free_ = false;
    PointerFilter filter_ = PointerFilter::Stop;
    float opacity_ = 1.0f;
    glm::vec2 scale_{1.0f};
    glm::vec2 pivot_{0.0f};

    glm::vec2 min_size_{0.0f};
    SizeFlags h_flags_;
    SizeFlags v_flags_;
    Edges anchors_;
    Edges offsets_;
    Grow grow_h_ = Grow::End;
    Grow grow_v_ = Grow::End;

    Rect rect_;
    // Minimum sizes are asked for several times a pass (rows ask before they place); these
    // keep the answer for the pass.
    std::uint64_t min_w_pass_ = 0;
    float min_w_ = 0.0f;
    std::uint64_t min_h_pass_ = 0;
    float min_h_for_w_ = 0.0f;
    float min_h_ = 0.0f;
};

}  // namespace engine
