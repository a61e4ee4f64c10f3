#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/events.h"
#include "engine/ui/control.h"
#include "engine/ui/control_handle.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_node_info.h"

namespace engine {

class Button;

// The full-screen interface layer: owns the tree, lays it out for the viewport, routes input
// to it and records its drawing. Per frame: layout (when something changed), the input
// handlers, draw, then end_frame() to destroy what was queued for removal.
class UiRoot {
public:
    // `measurer` must outlive the root.
    explicit UiRoot(const TextMeasurer& measurer);
    ~UiRoot();

    UiRoot(const UiRoot&) = delete;
    UiRoot& operator=(const UiRoot&) = delete;
    UiRoot(UiRoot&&) = delete;
    UiRoot& operator=(UiRoot&&) = delete;

    // Covers the viewport and ignores the pointer; the game's controls go under it.
    Control& root() { return *root_; }
    const Control& root() const { return *root_; }

    // Lays the tree out when it changed or the viewport has another size.
    void layout(glm::vec2 viewport);
    glm::vec2 viewport() const { return viewport_; }
    void invalidate_layout() { layout_dirty_ = true; }
    bool needs_layout() const { return layout_dirty_; }

    // True when a control consumed the event; false lets the game have it. A press goes to the
    // top-most catching control under it, which holds the pointer until the release; moves and
    // releases are consumed only while a control holds the pointer.
    bool handle_pointer(const PointerEvent& e);
    // To the focused control first. What it leaves, the root uses: Tab and Shift+Tab move the
    // focus (focus_next), Enter in a field moves on to the form's next field or, after the
    // last, presses the form's default button (Button::set_default), Escape runs the top
    // screen's cancel handler. False when nobody had a use for the event: the game may have it.
    bool handle_key(const KeyEvent& e);
    // To the focused control only.
    bool handle_text(const TextEvent& e);

    // Appends the tree's commands, back to front.
    void draw(DrawList& out);
    // Destroys the controls queued for removal.
    void end_frame();
    void note_queued_free() { sweep_pending_ = true; }

    // Null when there is none, or it was destroyed, hidden or detached meanwhile.
    Control* hovered() const;
    Control* focused() const;
    Control* captured() const;
    // Refuses (clearing the focus) a control that does not take it. While a screen is on top,
    // focused() only reports a control inside it, so keys never reach what the screen covers.
    void set_focus(Control* control);
    void clear_focus() { set_focus(nullptr); }
    // Gives the focus to the next control that takes it, or the previous one, in tree order
    // (the order the screen reads in) among the shown controls of the top screen, or of the
    // whole tree when no screen is shown; wraps around and scrolls the control into view.
    // False when no control there takes the focus.
    bool focus_next(bool backwards = false);

    // Registers `screen` as one that Escape closes: while it is the top-most shown screen,
    // Escape runs `on_cancel` (what its Close button does) and Tab keeps to its controls. A
    // second call for the same screen replaces the handler; it ends with the screen.
    void set_cancel_handler(Control& screen, std::function<void()> on_cancel);
    // The registered screen drawn on top of the others that are shown, or null.
    Control* top_screen() const;
    // While true the platform should run its text input (the on-screen keyboard on phones).
    bool wants_text_input() const;

    // The visible tree in drawing order, parents before children.
    void visit(const std::function<void(const UiNodeInfo&)>& visitor);
    std::vector<UiNodeInfo> inspect();
    // The top-most visible, enabled button with exactly this text, or null.
    Button* find_button(std::string_view text);
    // Runs when a release inside an enabled button is about to fire it: the one place for what
    // every button shares, such as its click sound.
    void set_on_button_activated(std::function<void(const Button&)> callback) {
        on_button_activated_ = std::move(callback);
    }

private:
    // Pre-order over shown controls with their screen transform and opacity.
    template <class F>
    static void walk(Control& c, int depth, const UiTransform& parent, float opacity, F& fn) {
        if (!c.visible_ || c.queued_free_) return;
        const UiTransform t = c.own_transform(parent);
        const float o = opacity * c.opacity_;
        fn(c, depth, t, o);
        for (const auto& child : c.children_) walk(*child, depth + 1, t, o, fn);
    }
    void ensure_layout();
    // Tells the activation hook of a press, whichever way it came: pointer or key.
    void notify_activated(const Button& button) const;
    // Enter in a field that had no use for it.
    bool submit_from(Control& field);
    bool cancel();
    // The shown controls under `area` (itself included) that take the focus, in tree order.
    std::vector<Control*> focus_chain(Control& area);
    // Scrolls the lists around `c` so that it is in view.
    void reveal(const Control& c);
    static bool draws_after(const Control& a, const Control& b);
    static bool is_within(const Control& c, const Control& area);
    // A control from a handle if it still lives in this tree and is shown.
    Control* usable(const ControlHandle& h) const;
    bool in_this_tree(const Control* c) const;
    Control* hit(glm::vec2 p, std::vector<Control*>* passed);
    bool inside_captured(glm::vec2 p);
    bool capture_matches(const PointerEvent& e) const;
    void update_hover(glm::vec2 p);
    void cancel_capture();
    bool on_press(const PointerEvent& e);
    bool on_move(const PointerEvent& e);
    bool on_release(const PointerEvent& e);

    const TextMeasurer& measurer_;
    std::unique_ptr<Control> root_;
    glm::vec2 viewport_{0.0f};
    bool layout_dirty_ = true;
    bool sweep_pending_ = false;
    std::uint64_t pass_ = 0;
    std::function<void(const Button&)> on_button_activated_;

    ControlHandle hover_;
    ControlHandle focus_;
    ControlHandle capture_;
    bool capture_touch_ = false;
    int capture_finger_ = 0;
    bool capture_active_ = false;  // from a caught press to its release, even if the control died
    bool capture_inside_ = false;
    glm::vec2 press_position_{0.0f};
    std::vector<Control*> passed_;  // scratch for hit tests

    struct CancelHandler {
        ControlHandle screen;
        std::function<void()> on_cancel;
    };
    std::vector<CancelHandler> cancel_handlers_;
};

}  // namespace engine
