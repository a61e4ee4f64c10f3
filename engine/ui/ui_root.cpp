/*
 * Runs a tree of controls: lays it out when dirty, routes pointer, key and text events into it,
 * and draws or inspects it. Hover, capture and focus are kept as handles and checked again at each
 * use, because callbacks may free, hide or move controls at any time. A primary press captures the
 * control under it, and moves and the release then go to that control until an ancestor claims the
 * drag. Keys go to the focused control first, then to form and focus navigation, which the topmost
 * registered screen confines. The bool results tell the caller whether the interface took the
 * event.
 */
#include "engine/ui/ui_root.h"

#include <algorithm>
#include <utility>

#include "engine/ui/button.h"
#include "engine/ui/scroll_list.h"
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

// Events and queries can come after a change but before the next layout() call; without this they
// would work on old rectangles.
void UiRoot::ensure_layout() {
    if (layout_dirty_) layout(viewport_);
}

bool UiRoot::in_this_tree(const Control* c) const {
    while (c->parent_ != nullptr) c = c->parent_;
    return c == root_.get();
}

// The gate for every stored handle: a control that was freed, hidden or moved to another tree
// reads as null, so callers need no clean-up when it goes.
Control* UiRoot::usable(const ControlHandle& h) const {
    Control* c = h.get();
    if (c == nullptr || !c->is_visible_in_tree() || !in_this_tree(c)) return nullptr;
    return c;
}

Control* UiRoot::hovered() const { return usable(hover_); }
Control* UiRoot::captured() const { return capture_active_ ? usable(capture_) : nullptr; }

// Worked out at each call: a focus outside the top screen is held back, not erased, so it counts
// again once that screen is gone.
Control* UiRoot::focused() const {
    Control* c = usable(focus_);
    if (c == nullptr || !c->focusable()) return nullptr;
    const Control* screen = top_screen();
    return screen == nullptr || is_within(*c, *screen) ? c : nullptr;
}

bool UiRoot::is_within(const Control& c, const Control& area) {
    for (const Control* a = &c; a != nullptr; a = a->parent_) {
        if (a == &area) return true;
    }
    return false;
}

// Whether `a` is drawn later than `b`, thus on top of it. For root>A>x and root>B>y the paths part
// at index 1, and the order of A and B among the root's children decides.
bool UiRoot::draws_after(const Control& a, const Control& b) {
    // Root first: the two paths part below their deepest common ancestor.
    auto path_of = [](const Control& c) {
        std::vector<const Control*> path;
        for (const Control* p = &c; p != nullptr; p = p->parent_) path.push_back(p);
        std::reverse(path.begin(), path.end());
        return path;
    };
    const std::vector<const Control*> pa = path_of(a);
    const std::vector<const Control*> pb = path_of(b);
    std::size_t i = 0;
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
    if (i == 0 || i == pa.size()) return false;  // other trees, or `a` holds `b`
    if (i == pb.size()) return true;             // `b` holds `a`: children draw over parents
    for (const auto& child : pa[i - 1]->children_) {
        if (child.get() == pa[i]) return false;
        if (child.get() == pb[i]) return true;
    }
    return false;
}

// Registering a screen again replaces its handler, and entries of freed screens are dropped on the
// way. A screen with an empty callback still counts for top_screen(), but cancel() then returns
// false.
void UiRoot::set_cancel_handler(Control& screen, std::function<void()> on_cancel) {
    std::erase_if(cancel_handlers_, [&screen](const CancelHandler& h) {
        const Control* c = h.screen.get();
        return c == nullptr || c == &screen;
    });
    cancel_handlers_.push_back({ControlHandle(&screen), std::move(on_cancel)});
}

Control* UiRoot::top_screen() const {
    Control* top = nullptr;
    for (const CancelHandler& h : cancel_handlers_) {
        Control* c = usable(h.screen);
        if (c != nullptr && (top == nullptr || draws_after(*c, *top))) top = c;
    }
    return top;
}

void UiRoot::set_focus(Control* control) {
    // A control that cannot take the focus clears it, just as null does.
    if (control != nullptr && (!control->focusable() || !in_this_tree(control))) control = nullptr;
    Control* old = focused();
    if (old == control) return;
    focus_ = ControlHandle(control);
    if (old != nullptr) old->focus_changed(false);
    // The loss callback above may have moved the focus or freed the new control, so the handle is
    // asked again before the gain is reported.
    if (control != nullptr && focus_.get() == control) control->focus_changed(true);
}

bool UiRoot::wants_text_input() const {
    const Control* c = focused();
    return c != nullptr && c->wants_text_input();
}

Control* UiRoot::hit(glm::vec2 p, std::vector<Control*>* passed) {
    return root_->hit_test(p, UiTransform{}, false, Rect{}, passed);
}

// Tests what is on top at the point, not the captured rectangle: its descendants count as inside,
// a control covering it does not.
bool UiRoot::inside_captured(glm::vec2 p) {
    const Control* c = usable(capture_);
    for (const Control* h = hit(p, nullptr); h != nullptr; h = h->parent_) {
        if (h == c) return true;
    }
    return false;
}

// A touch capture follows its own finger only, so a second finger neither moves nor ends the
// gesture. For the mouse, a right-button release leaves a left-button drag running.
bool UiRoot::capture_matches(const PointerEvent& e) const {
    if (is_touch(e.kind)) return capture_touch_ && e.finger == capture_finger_;
    return !capture_touch_ && is_primary(e);
}

void UiRoot::update_hover(glm::vec2 p) { hover_ = ControlHandle(hit(p, nullptr)); }

void UiRoot::cancel_capture() {
    Control* old = usable(capture_);
    // Cleared before the callback, so that code run by it already sees no capture.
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
            // The wheel climbs from the control under the pointer until one takes it. Over the
            // interface it counts as handled even when none does.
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
            // A new press ends a gesture still running, for example when a second finger lands;
            // its control is told that it was cancelled.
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
        set_focus(c != nullptr && c->focus_on_press() ? c : nullptr);
    }
    // Controls passed on the way to the target hear of the press first, also when there is no
    // target. Each handle is checked again, since an earlier callback may have freed its control.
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
    // The holder has first say: if it claims the drag itself, no ancestor can take it over.
    // Otherwise the nearest claiming ancestor wins, so an inner list goes before an outer one.
    if (!c->claims_drag(press_position_, e.position)) {
        for (Control* a = c->parent_; a != nullptr; a = a->parent_) {
            if (a->claims_drag(press_position_, e.position)) {
                c->pointer_cancelled();
                capture_ = ControlHandle(a);
                // Given the point of the press, not the current one, so the travel spent reaching
                // the threshold is scrolled too: pressed at y 200 and claimed at 187, a list moves
                // 13 px at once.
                a->begin_drag(press_position_);
                c = a;
                break;
            }
        }
    }
    // After a possible takeover, so inside refers to the new holder.
    capture_inside_ = inside_captured(e.position);
    const ControlHandle h(c);
    c->pointer_moved(e, capture_inside_);
    if (const Control* t = usable(h)) t->notify_pointer(e);
    return true;
}

bool UiRoot::on_release(const PointerEvent& e) {
    if (!capture_active_ || !capture_matches(e)) return false;
    // Must come before the reset, as inside_captured() reads capture_.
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
    // Reported before pointer_released(), while the button is still there: its click may free it
    // or its whole screen. A release outside the button activates nothing.
    if (const auto* b = dynamic_cast<const Button*>(usable(h)); b && inside) notify_activated(*b);
    if (Control* c = usable(h)) c->pointer_released(e, inside);
    return true;
}

// Callers run this before the button's own press, so the listener still gets a live button.
void UiRoot::notify_activated(const Button& button) const {
    if (!button.disabled() && on_button_activated_) on_button_activated_(button);
}

bool UiRoot::handle_key(const KeyEvent& e) {
    ensure_layout();
    Control* c = focused();
    // Enter on a focused button presses it: the same click as a pointer release.
    if (const auto* b = dynamic_cast<const Button*>(c); b && e.key == Key::Enter && e.pressed) notify_activated(*b);
    // The focused control goes first; only what it refuses moves the focus, submits or cancels. A
    // text field without a submit handler refuses Enter this way, which leads to submit_from().
    if (c != nullptr && c->key_event(e)) return true;
    // Only presses move things; a key repeat arrives as another press.
    if (!e.pressed) return false;
    switch (e.key) {
        case Key::Tab: return focus_next(e.shift);
        case Key::Enter: return c != nullptr && submit_from(*c);
        case Key::Escape: return cancel();
        default: return false;
    }
}

// Enter in a text field goes to the next text field of the form, passing over other controls;
// after the last one it presses the default button. With name, password and a default button,
// Enter in name focuses password, and Enter there presses the button.
bool UiRoot::submit_from(Control& field) {
    if (!field.wants_text_input()) return false;
    // The form: the nearest ancestor holding a default button, never past the top screen.
    Control* screen = top_screen();
    Control* form = nullptr;
    Button* main_button = nullptr;
    for (Control* a = field.parent_; a != nullptr && main_button == nullptr; a = a->parent_) {
        for (Control* f : focus_chain(*a)) {
            auto* b = dynamic_cast<Button*>(f);
            if (b != nullptr && b->is_default()) {
                form = a;
                main_button = b;
                break;
            }
        }
        // Checked after the search, so the top screen itself can still be the form.
        if (a == screen) break;
    }
    // Without a default button the fields of the whole top screen, or of the whole tree, form the
    // chain.
    Control& area = form != nullptr ? *form : screen != nullptr ? *screen : *root_;
    const std::vector<Control*> chain = focus_chain(area);
    auto it = std::find(chain.begin(), chain.end(), &field);
    if (it != chain.end()) {
        auto next = std::find_if(it + 1, chain.end(), [](const Control* f) { return f->wants_text_input(); });
        if (next != chain.end()) {
            set_focus(*next);
            reveal(**next);
            return true;
        }
    }
    // The last field with no default button leaves Enter unhandled.
    if (main_button == nullptr) return false;
    notify_activated(*main_button);
    main_button->press();
    return true;
}

// Only the top screen is asked: if it has no callback, Escape does not fall through to a screen
// below.
bool UiRoot::cancel() {
    const Control* screen = top_screen();
    if (screen == nullptr) return false;
    for (const CancelHandler& h : cancel_handlers_) {
        if (h.screen.get() != screen || !h.on_cancel) continue;
        // A copy: the handler may register again or free the screen.
        auto callback = h.on_cancel;
        callback();
        return true;
    }
    return false;
}

std::vector<Control*> UiRoot::focus_chain(Control& area) {
    std::vector<Control*> chain;
    // Fully faded controls are as good as hidden: the player cannot see where the focus went.
    auto fn = [&chain](Control& c, int, const UiTransform&, float opacity) {
        if (opacity > 0.0f && c.focusable()) chain.push_back(&c);
    };
    UiTransform t;
    float opacity = 1.0f;
    // The walk starts at `area`, so the opacity above it is multiplied in here; an ancestor at 0
    // leaves the chain empty.
    for (const Control* a = area.parent_; a != nullptr; a = a->parent_) opacity *= a->opacity_;
    walk(area, 0, t, opacity, fn);
    return chain;
}

bool UiRoot::focus_next(bool backwards) {
    ensure_layout();
    Control* screen = top_screen();
    const std::vector<Control*> chain = focus_chain(screen != nullptr ? *screen : *root_);
    if (chain.empty()) return false;
    const std::size_t n = chain.size();
    const auto at = std::find(chain.begin(), chain.end(), focused());
    // With nothing focused in the chain, Tab starts at the first control and Shift+Tab at the
    // last.
    std::size_t i = backwards ? n - 1 : 0;
    if (at != chain.end()) {
        const auto k = static_cast<std::size_t>(at - chain.begin());
        // Wraps at both ends. Adding n first keeps the unsigned value from going below zero: with
        // n = 3, going back from 0 gives (0 + 3 - 1) % 3 = 2.
        i = backwards ? (k + n - 1) % n : (k + 1) % n;
    }
    set_focus(chain[i]);
    reveal(*chain[i]);
    return true;
}

// Scrolls every list around the control, from the innermost outwards, just far enough to show it.
// It works on the rectangles of the last layout; the new offsets take effect at the next one.
void UiRoot::reveal(const Control& c) {
    Rect want = c.rect_;
    for (Control* a = c.parent_; a != nullptr; a = a->parent_) {
        auto* list = dynamic_cast<ScrollList*>(a);
        if (list == nullptr) continue;
        const Rect view = list->rect();
        float delta = 0.0f;
        // In a view from 0 to 300, a control at 320 with height 40 ends at 360 and needs 60.
        if (want.y + want.h > view.y + view.h) delta = want.y + want.h - (view.y + view.h);
        // A control taller than the view shows its top.
        if (want.y - delta < view.y) delta = want.y - view.y;
        list->set_scroll_offset(std::clamp(list->scroll_offset() + delta, 0.0f, list->max_scroll()));
        // An outer list has to show this whole list.
        want = view;
    }
}

bool UiRoot::handle_text(const TextEvent& e) {
    Control* c = focused();
    return c != nullptr && c->text_event(e);
}

void UiRoot::draw(DrawList& out) {
    ensure_layout();
    // `pressed` is null while the pointer is off the captured control, though the capture goes on
    // and it is set again when the pointer returns.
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
    // Cleared before the sweep, so that a request raised during it is kept for the next call.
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
        // The transform turns the layout rectangle into the one seen on screen.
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

// Matches the whole text exactly and skips disabled buttons; null when none fits.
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
