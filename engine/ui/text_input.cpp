/*
 * Edits one line of UTF-8 text at a byte caret and draws it, scrolled sideways as far as the caret
 * needs. Typed text and set_text() both pass through a filter that drops control characters, and
 * the editing keys step by whole characters, which keeps the caret on a character boundary. Edits
 * by key or typing report through changed(); keys the field does not use return false, so that
 * UiRoot can move the focus, submit or cancel with them.
 */
#include "engine/ui/text_input.h"

#include <algorithm>
#include <utility>

#include "engine/ui/utf8.h"

namespace engine {

namespace {

constexpr const char* BULLET = "\xE2\x80\xA2";  // U+2022
constexpr float CARET_WIDTH = 2.0f;

// Single-line: control characters (line breaks, tabs) never enter the text.
std::string printable(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // Bytes from 0x80 up pass, so multi-byte UTF-8 characters stay whole.
        if (static_cast<unsigned char>(c) >= 0x20u && c != 0x7f) out += c;
    }
    return out;
}

}  // namespace

TextInput::TextInput(std::string name) : Control(std::move(name)) {
    looks_[index(TextInputState::Normal)] = {
        {0.08f, 0.1f, 0.13f, 0.95f}, 8.0f, {1.0f, 1.0f, 1.0f, 0.25f}, 1.0f};
    looks_[index(TextInputState::Focused)] = {
        {0.08f, 0.1f, 0.13f, 0.95f}, 8.0f, {1.0f, 1.0f, 1.0f, 0.7f}, 2.0f};
    looks_[index(TextInputState::Disabled)] = {
        {0.08f, 0.1f, 0.13f, 0.5f}, 8.0f, {1.0f, 1.0f, 1.0f, 0.1f}, 1.0f};
}

// Does not run the changed callback; only edits by the user do. No layout is needed either, as the
// minimum size does not depend on the text.
void TextInput::set_text(std::string text) {
    text_ = printable(text);
    caret_ = text_.size();
}

void TextInput::set_placeholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
}

void TextInput::set_font_px(float px) {
    if (px == font_px_) return;
    font_px_ = px;
    mark_layout_dirty();
}

void TextInput::set_padding(glm::vec2 padding) {
    if (padding == padding_) return;
    padding_ = padding;
    mark_layout_dirty();
}

std::string TextInput::display_text() const {
    if (!secret_) return text_;
    std::string out;
    const std::size_t n = utf8_length(text_);
    // A bullet takes three bytes in UTF-8.
    out.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) out += BULLET;
    return out;
}

float TextInput::content_min_width(const LayoutContext&) { return 2.0f * padding_.x + CARET_WIDTH; }

float TextInput::content_min_height(const LayoutContext& ctx, float) {
    return ctx.measurer.line_height(font_px_) + 2.0f * padding_.y;
}

void TextInput::draw_self(const DrawContext& ctx) const {
    const bool focused = ctx.focused == this;
    const TextInputState state = disabled() ? TextInputState::Disabled
                                 : focused  ? TextInputState::Focused
                                            : TextInputState::Normal;
    const Rect& r = rect();
    if (!ctx.may_show(r)) return;
    ctx.rect(r, looks_[index(state)]);

    // Only the sides are inset: the clip keeps the full height of the field, so a line taller than
    // the padding allows is not cut at the padding.
    const Rect inner{r.x + padding_.x, r.y, std::max(0.0f, r.w - 2.0f * padding_.x), r.h};
    const float line_h = ctx.measurer.line_height(font_px_);
    const float y = r.y + (r.h - line_h) * 0.5f;
    DrawContext inside = ctx;
    inside.narrow_clip(inner);

    if (text_.empty()) {
        inside.text({inner.x, y}, placeholder_, font_px_, placeholder_color_);
        if (focused) inside.rect({inner.x, y, CARET_WIDTH, line_h}, {font_color_, 0.0f, {}, 0.0f});
        draw_focus_ring(ctx, looks_[index(state)].radius);
        return;
    }
    const std::string shown = display_text();
    // Where the caret falls in the shown text: bullets stand for whole characters.
    const std::size_t caret_chars = utf8_length(text_.substr(0, caret_));
    // Byte offsets differ between the two strings: with "aé" and the caret at byte 3, two
    // characters lie before it, which is byte 6 in the bullets.
    std::size_t shown_caret = 0;
    for (std::size_t i = 0; i < caret_chars; ++i) shown_caret = utf8_next(shown, shown_caret);
    const float caret_x = ctx.measurer.measure(shown.substr(0, shown_caret), font_px_);
    // Long text scrolls left so that the caret stays in view.
    const float shift = std::max(0.0f, caret_x + CARET_WIDTH - inner.w);
    inside.text({inner.x - shift, y}, shown, font_px_, font_color_);
    if (focused) {
        inside.rect({inner.x + caret_x - shift, y, CARET_WIDTH, line_h},
                    {font_color_, 0.0f, {}, 0.0f});
    }
    // Drawn through ctx, since the clip of `inside` would cut off a ring around the whole field.
    draw_focus_ring(ctx, looks_[index(state)].radius);
}

bool TextInput::key_event(const KeyEvent& e) {
    if (!e.pressed) return false;
    switch (e.key) {
        case Key::Backspace:
            if (caret_ > 0) {
                const std::size_t from = utf8_prev(text_, caret_);
                text_.erase(from, caret_ - from);
                caret_ = from;
                changed();
            }
            return true;
        case Key::Delete:
            if (caret_ < text_.size()) {
                // The caret stays put: the text after it moves up to it.
                text_.erase(caret_, utf8_next(text_, caret_) - caret_);
                changed();
            }
            return true;
        case Key::Left: caret_ = utf8_prev(text_, caret_); return true;
        case Key::Right: caret_ = utf8_next(text_, caret_); return true;
        case Key::Home: caret_ = 0; return true;
        case Key::End: caret_ = text_.size(); return true;
        case Key::Enter: {
            // Without a handler of its own the form has it (next field or default button).
            if (!on_submit_) return false;
            auto callback = on_submit_;  // may free this field
            // The handler gets a copy, because it takes a reference and may call set_text() or
            // free the field while still reading the value.
            const std::string value = text_;
            callback(value);
            return true;
        }
        case Key::Tab:
        case Key::Escape:
        case Key::Other: return false;
    }
    return false;
}

bool TextInput::text_event(const TextEvent& e) {
    const std::string add = printable(e.utf8);
    // Input with nothing printable in it counts as handled, but reports no change.
    if (add.empty()) return true;
    text_.insert(caret_, add);
    caret_ += add.size();
    changed();
    return true;
}

// The handler may free this field, so callback and value are local copies, and callers must touch
// no member after this returns.
void TextInput::changed() {
    if (on_changed_) {
        auto callback = on_changed_;
        const std::string value = text_;
        callback(value);
    }
}

}  // namespace engine
