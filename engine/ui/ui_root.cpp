#include "engine/ui/ui_root.h"

#include <utility>

#include "engine/ui/button.h"
#include "engine/ui/text_input.h"

namespace engine {

namespace {

bool is_touch(PointerKind k) {
    return k == PointerKind::TouchPress || k == PointerKind::TouchRelease ||
           k == PointerKind::TouchDrag;
}

// Touch and the left mouse button press, drag and release; other buttons only click.
bool is_primary(const PointerEvent& e) {
    return is_touch(e.kind) || e.kind == PointerKind::MouseMotion || e.button == MouseButton::Left;
}

}  // namespace

UiRoot::UiRoot(const TextMeasurer& measurer)
    : measurer_(measurer), root_(std::make_unique<Control>("UI")) {
    root_->owner_ = this;
    root_->set_filter(PointerFilter::Ignore);
}

UiRoot::~UiRoot() = default;

void UiRoot::layout(glm::vec2 viewport) {
    if (viewport != viewport_) {
        viewport_ = viewport;
        layout_dirty_ = true;
    }
    if (!layout_dirty_) return;
    // Cleared first: a change made while placing (none should be) asks for another pass.
    layout_dirty_ = false;
    ++pass_;
    const LayoutContext ctx{measurer_, pass_};
    root_->arrange(ctx, {0.0f, 0.0f, viewport_.x, viewport_.y});
}

void UiRoot::ensure_layout() {
    if (layout_dirty_) layout(viewport_);
}

bool UiRoot::in_this_tree(const Control* c) const {
    while (c->parent_ != nullptr) c = c->parent_;
    return c == root_.get();
}

Control* UiRoot::usable(const ControlHandle& h) const {
    Control* c = h.get();
    if (c == nullptr || !c->is_visible_in_tree() || !in_this_tree(c)) return nullptr;
    return c;
}

Control* UiRoot::hovered() const { return usable(hover_); }
Control* UiRoot::captured() const { return capture_active_ ? usable(capture_) : nullptr; }

Control* UiRoot::focused() const {
    Control* c = usable(focus_);
    return c != nullptr && c->focusable() ? c : nullptr;
}

void UiRoot::set_focus(Control* control) {
    if (control != nullptr && (!control->focusable() || !in_this_tree(control))) control = nullptr;
    Control* old = focused();
    if (old == control) return;
    focus_ = ControlHandle(control);
    if (old != nullptr) old->focus_changed(false);
    if (control != nullptr && focus_.get() == control) control->focus_changed(true);
}

bool UiRoot::wants_text_input() const {
    const Control* c = focused();
    return c != nullptr && c->wants_text_input();
}

Control* UiRoot::hit(glm::vec2 p, std::vector<Control*>* passed) {
    return root_->hit_test(p, UiTransform{}, false, Rect{}, passed);
}

bool UiRoot::inside_captured(glm::vec2 p) {
    const Control* c = usable(capture_);
    for (const Control* h = hit(p, nullptr); h != nullptr; h = h->parent_) {
        if (h == c) return true;
    }
    return false;
}

bool UiRoot::capture_matches(const PointerEvent& e) const {
    if (is_touch(e.kind)) return capture_touch_ && e.finger == capture_finger_;
    return !capture_touch_ && is_primary(e);
}

void UiRoot::update_hover(glm::vec2 p) { hover_ = ControlHandle(hit(p, nullptr)); }

void UiRoot::cancel_capture() {
    Control* old = usable(capture_);
    capture_.reset();
    capture_active_ = false;
    capture_inside_ = false;
    if (old != nullptr) old->pointer_cancelled();
}

bool UiRoot::handle_pointer(const PointerEvent& e) {
    ensure_layout();
    switch (e.kind) {
        case PointerKind::TouchPress:
        case PointerKind::MouseButtonPress: return on_press(e);
        case PointerKind::TouchRelease:
        case PointerKind::MouseButtonRelease: return on_release(e);
        case PointerKind::TouchDrag:
        case PointerKind::MouseMotion: return on_move(e);
        case PointerKind::MouseWheel: {
            Control* c = hit(e.position, nullptr);
            if (c == nullptr) return false;
            for (Control* a = c; a != nullptr; a = a->parent_) {
                if (a->wheel(e)) break;
            }
            return true;
        }
    }
    return false;
}

bool UiRoot::on_press(const PointerEvent& e) {
    passed_.clear();
    Control* c = hit(e.position, &passed_);
    // Handles, not pointers: any callback below may free controls.
    std::vector<ControlHandle> observers;
    observers.reserve(passed_.size());
    for (Control* p : passed_) observers.emplace_back(p);
    const ControlHandle target(c);

    if (is_primary(e)) {
        if (c != nullptr) {
            if (capture_active_) cancel_capture();
            capture_ = target;
            capture_active_ = true;
            capture_inside_ = true;
            capture_touch_ = is_touch(e.kind);
            capture_finger_ = e.finger;
            press_position_ = e.position;
            if (!capture_touch_) hover_ = target;
        }
        // A press anywhere else takes the focus away, which hides the on-screen keyboard.
        set_focus(c);
    }
    for (const ControlHandle& h : observers) {
        if (const Control* o = usable(h)) o->notify_pointer(e);
    }
    if (c == nullptr) return false;
    if (is_primary(e)) {
        if (Control* t = usable(target)) t->pointer_pressed(e);
    }
    if (const Control* t = usable(target)) t->notify_pointer(e);
    return true;
}

bool UiRoot::on_move(const PointerEvent& e) {
    if (!capture_active_ || !capture_matches(e)) {
        if (e.kind == PointerKind::MouseMotion) update_hover(e.position);
        return false;
    }
    Control* c = usable(capture_);
    if (c == nullptr) return true;  // the gesture began on the interface: the game never saw it
    if (!c->claims_drag(press_position_, e.position)) {
        for (Control* a = c->parent_; a != nullptr; a = a->parent_) {
            if (a->claims_drag(press_position_, e.position)) {
                c->pointer_cancelled();
                capture_ = ControlHandle(a);
                a->begin_drag(press_position_);
                c = a;
                break;
            }
        }
    }
    capture_inside_ = inside_captured(e.position);
    const ControlHandle h(c);
    c->pointer_moved(e, capture_inside_);
    if (const Control* t = usable(h)) t->notify_pointer(e);
    return true;
}

bool UiRoot::on_release(const PointerEvent& e) {
    if (!capture_active_ || !capture_matches(e)) return false;
    const bool inside = inside_captured(e.position);
    const ControlHandle h = capture_;
    capture_.reset();
    capture_active_ = false;
    capture_inside_ = false;
    if (capture_touch_) {
        hover_.reset();  // a lifted finger hovers nothing
    } else {
        update_hover(e.position);
    }
    if (const Control* c = usable(h)) c->notify_pointer(e);
    if (const auto* b = dynamic_cast<const Button*>(usable(h)); b && inside && !b->disabled() && on_button_activated_)
        on_button_activated_(*b);
    if (Control* c = usable(h)) c->pointer_released(e, inside);
    return true;
}

bool UiRoot::handle_key(const KeyEvent& e) {
    Control* c = focused();
    return c != nullptr && c->key_event(e);
}

bool UiRoot::handle_text(const TextEvent& e) {
    Control* c = focused();
    return c != nullptr && c->text_event(e);
}

void UiRoot::draw(DrawList& out) {
    ensure_layout();
    const DrawContext ctx{
        .out = out,
        .measurer = measurer_,
        .hovered = hovered(),
        .pressed = capture_inside_ ? captured() : nullptr,
        .focused = focused(),
        .transform = UiTransform{},
        .opacity = 1.0f,
        .clipped = false,
        .clip = Rect{},
    };
    root_->draw_tree(ctx);
}

void UiRoot::end_frame() {
    if (!sweep_pending_) return;
    sweep_pending_ = false;
    root_->sweep_queued();
}

void UiRoot::visit(const std::function<void(const UiNodeInfo&)>& visitor) {
    ensure_layout();
    auto fn = [&](Control& c, int depth, const UiTransform& t, float opacity) {
        UiNodeInfo info;
        info.control = &c;
        info.depth = depth;
        info.type = c.type_name();
        info.name = c.name();
        info.text = c.inspect_text();
        if (const auto* input = dynamic_cast<const TextInput*>(&c)) {
            info.placeholder = input->placeholder();
        }
        info.rect = t.apply(c.rect());
        info.disabled = c.disabled();
        info.opacity = opacity;
        visitor(info);
    };
    walk(*root_, 0, UiTransform{}, 1.0f, fn);
}

std::vector<UiNodeInfo> UiRoot::inspect() {
    std::vector<UiNodeInfo> out;
    visit([&out](const UiNodeInfo& info) { out.push_back(info); });
    return out;
}

Button* UiRoot::find_button(std::string_view text) {
    ensure_layout();
    Button* found = nullptr;
    // Drawing order: the last match is the one drawn on top.
    auto fn = [&](Control& c, int, const UiTransform&, float) {
        auto* b = dynamic_cast<Button*>(&c);
        if (b != nullptr && !b->disabled() && b->text() == text) found = b;
    };
    walk(*root_, 0, UiTransform{}, 1.0f, fn);
    return found;
}

}  // namespace engine
