#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/control.h"
#include "engine/ui/style_box.h"

namespace engine {

enum class ButtonState : std::uint8_t { Normal, Hovered, Pressed, Disabled };

// A one-line text button. It fires on a release inside itself that follows a press on it, and
// on Enter while it has the focus (Tab gives it the focus, a press does not); a disabled button
// still catches the pointer but never fires.
class Button : public Control {
public:
    explicit Button(std::string text = {}, std::string name = {});

    const char* type_name() const override { return "Button"; }
    std::string inspect_text() const override { return text_; }

    const std::string& text() const { return text_; }
    void set_text(std::string text);
    float font_px() const { return font_px_; }
    void set_font_px(float px);
    // Room between the text and the edges, each side.
    glm::vec2 padding() const { return padding_; }
    void set_padding(glm::vec2 padding);

    const StyleBox& look(ButtonState state) const { return looks_[index(state)]; }
    void set_look(ButtonState state, const StyleBox& style) { looks_[index(state)] = style; }
    glm::vec4 text_color() const { return text_color_; }
    void set_text_color(glm::vec4 color) { text_color_ = color; }
    glm::vec4 disabled_text_color() const { return disabled_text_color_; }
    void set_disabled_text_color(glm::vec4 color) { disabled_text_color_ = color; }

    void set_on_pressed(std::function<void()> callback) { on_pressed_ = std::move(callback); }
    // Fires as a click would; nothing when disabled.
    void press();

    // The form's main button: Enter in the form's last input presses it. The form is the
    // nearest ancestor of the input that holds a default button.
    bool is_default() const { return default_; }
    void set_default(bool is_default) { default_ = is_default; }

protected:
    float content_min_width(const LayoutContext& ctx) override;
    float content_min_height(const LayoutContext& ctx, float width) override;
    void on_arranged(const LayoutContext& ctx) override;
    void draw_self(const DrawContext& ctx) const override;
    void pointer_released(const PointerEvent& e, bool inside) override;
    bool focusable() const override { return !disabled(); }
    bool focus_on_press() const override { return false; }
    bool key_event(const KeyEvent& e) override;

private:
    static std::size_t index(ButtonState s) { return static_cast<std::size_t>(s); }
    ButtonState state_in(const DrawContext& ctx) const;

    std::string text_;
    float font_px_ = 15.0f;
    glm::vec2 padding_{12.0f, 8.0f};
    std::array<StyleBox, 4> looks_;
    glm::vec4 text_color_{1.0f};
    glm::vec4 disabled_text_color_{1.0f, 1.0f, 1.0f, 0.5f};
    std::function<void()> on_pressed_;
    bool default_ = false;

    // From the last layout, so that drawing needs no measuring.
    float text_w_ = 0.0f;
    float line_h_ = 0.0f;
};

}  // namespace engine
