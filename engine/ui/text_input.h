#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/control.h"
#include "engine/ui/style_box.h"

namespace engine {

enum class TextInputState : std::uint8_t { Normal, Focused, Disabled };

// A single-line text field. A press focuses it; while focused it takes typed text and the
// editing keys, and asks the platform for text input (the on-screen keyboard on phones).
// Secret fields draw a bullet per character.
class TextInput : public Control {
public:
    explicit TextInput(std::string name = {});

    const char* type_name() const override { return "TextInput"; }
    // Secret text is shown as bullets here too: inspection must not leak a password.
    std::string inspect_text() const override { return display_text(); }

    const std::string& text() const { return text_; }
    // Moves the caret to the end.
    void set_text(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void set_placeholder(std::string placeholder);
    bool secret() const { return secret_; }
    void set_secret(bool secret) { secret_ = secret; }
    // Byte offset of the caret, always on a character boundary.
    std::size_t caret() const { return caret_; }

    float font_px() const { return font_px_; }
    void set_font_px(float px);
    glm::vec2 padding() const { return padding_; }
    void set_padding(glm::vec2 padding);
    const StyleBox& look(TextInputState state) const { return looks_[index(state)]; }
    void set_look(TextInputState state, const StyleBox& style) { looks_[index(state)] = style; }
    glm::vec4 font_color() const { return font_color_; }
    void set_font_color(glm::vec4 color) { font_color_ = color; }
    glm::vec4 placeholder_color() const { return placeholder_color_; }
    void set_placeholder_color(glm::vec4 color) { placeholder_color_ = color; }

    // Enter while focused. Without one, Enter goes to the form: the next field, or the
    // default button after the last field.
    void set_on_submit(std::function<void(const std::string&)> callback) {
        on_submit_ = std::move(callback);
    }
    void set_on_changed(std::function<void(const std::string&)> callback) {
        on_changed_ = std::move(callback);
    }

    // What is drawn: the text, or a bullet per character when secret.
    std::string display_text() const;

protected:
    float content_min_width(const LayoutContext& ctx) override;
    float content_min_height(const LayoutContext& ctx, float width) override;
    void draw_self(const DrawContext& ctx) const override;
    bool focusable() const override { return !disabled(); }
    bool wants_text_input() const override { return true; }
    bool key_event(const KeyEvent& e) override;
    bool text_event(const TextEvent& e) override;

private:
    static std::size_t index(TextInputState s) { return static_cast<std::size_t>(s); }
    void changed();

    std::string text_;
    std::string placeholder_;
    bool secret_ = false;
    std::size_t caret_ = 0;
    float font_px_ = 15.0f;
    glm::vec2 padding_{10.0f, 8.0f};
    std::array<StyleBox, 3> looks_;
    glm::vec4 font_color_{1.0f};
    glm::vec4 placeholder_color_{1.0f, 1.0f, 1.0f, 0.45f};
    std::function<void(const std::string&)> on_submit_;
    std::function<void(const std::string&)> on_changed_;
};

}  // namespace engine
