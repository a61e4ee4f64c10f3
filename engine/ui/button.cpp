/*
 * Sizes, draws and fires a text button. Layout measures the text for the minimum size and again
 * once the button is arranged, and drawing centres the text from those stored measures. Releases
 * and Enter both go through press(), which holds the disabled check and the handler call.
 */
#include "engine/ui/button.h"

#include <utility>

namespace engine {

Button::Button(std::string text, std::string name)
    : Control(std::move(name)), text_(std::move(text)) {
    looks_[index(ButtonState::Normal)] = {{0.2f, 0.22f, 0.26f, 1.0f}, 6.0f, {}, 0.0f};
    looks_[index(ButtonState::Hovered)] = {{0.28f, 0.3f, 0.34f, 1.0f}, 6.0f, {}, 0.0f};
    looks_[index(ButtonState::Pressed)] = {{0.14f, 0.15f, 0.18f, 1.0f}, 6.0f, {}, 0.0f};
    looks_[index(ButtonState::Disabled)] = {{0.2f, 0.22f, 0.26f, 0.5f}, 6.0f, {}, 0.0f};
}

void Button::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    mark_layout_dirty();
}

void Button::set_font_px(float px) {
    if (px == font_px_) return;
    font_px_ = px;
    mark_layout_dirty();
}

void Button::set_padding(glm::vec2 padding) {
    if (padding == padding_) return;
    padding_ = padding;
    mark_layout_dirty();
}

float Button::content_min_width(const LayoutContext& ctx) {
    return ctx.measurer.measure(text_, font_px_) + 2.0f * padding_.x;
}

float Button::content_min_height(const LayoutContext& ctx, float) {
    return ctx.measurer.line_height(font_px_) + 2.0f * padding_.y;
}

void Button::on_arranged(const LayoutContext& ctx) {
    // The setters for text and font size mark the layout dirty, so that these measures get
    // refreshed.
    text_w_ = ctx.measurer.measure(text_, font_px_);
    line_h_ = ctx.measurer.line_height(font_px_);
}

ButtonState Button::state_in(const DrawContext& ctx) const {
    // The order is the precedence: a disabled button looks disabled even while pressed, and a
    // pressed one does not show its hover look.
    if (disabled()) return ButtonState::Disabled;
    if (ctx.pressed == this) return ButtonState::Pressed;
    if (ctx.hovered == this) return ButtonState::Hovered;
    return ButtonState::Normal;
}

void Button::draw_self(const DrawContext& ctx) const {
    const Rect& r = rect();
    if (!ctx.may_show(r)) return;
    const ButtonState s = state_in(ctx);
    ctx.rect(r, looks_[index(s)]);
    // Text 60 wide in a button 100 wide starts (100 - 60) / 2 = 20 from the left edge.
    ctx.text({r.x + (r.w - text_w_) * 0.5f, r.y + (r.h - line_h_) * 0.5f}, text_, font_px_,
             s == ButtonState::Disabled ? disabled_text_color_ : text_color_);
    draw_focus_ring(ctx, looks_[index(s)].radius);
}

void Button::press() {
    if (disabled() || !on_pressed_) return;
    // A copy: the handler may free this button or give it a new handler.
    auto callback = on_pressed_;
    callback();
}

void Button::pointer_released(const PointerEvent&, bool inside) {
    if (inside) press();
}

bool Button::key_event(const KeyEvent& e) {
    if (e.key != Key::Enter || !e.pressed) return false;
    // The handler may have freed this button, so nothing after this call may touch a member.
    press();
    return true;
}

}  // namespace engine
