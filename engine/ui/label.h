#pragma once

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/ui/control.h"
#include "engine/ui/style_box.h"
#include "engine/ui/text_align.h"

namespace engine {

// Text in one or more lines. Without wrapping its minimum width is its widest line; with
// wrapping it takes the width its parent gives and is as tall as its wrapped lines. Lets the
// pointer through unless told otherwise.
class Label : public Control {
public:
    explicit Label(std::string text = {}, std::string name = {});

    const char* type_name() const override { return "Label"; }
    std::string inspect_text() const override { return text_; }

    const std::string& text() const { return text_; }
    void set_text(std::string text);
    float font_px() const { return font_px_; }
    void set_font_px(float px);
    glm::vec4 font_color() const { return color_; }
    void set_font_color(glm::vec4 color) { color_ = color; }
    bool wrap() const { return wrap_; }
    void set_wrap(bool wrap);
    TextAlign h_align() const { return h_align_; }
    TextAlign v_align() const { return v_align_; }
    void set_h_align(TextAlign a) { h_align_ = a; }
    void set_v_align(TextAlign a) { v_align_ = a; }
    void set_align(TextAlign horizontal, TextAlign vertical) {
        h_align_ = horizontal;
        v_align_ = vertical;
    }

    // A line wider than the label is cut and ends in "…" instead of running out of it. The
    // label then asks for no width of its own. The text itself stays whole.
    bool ellipsis() const { return ellipsis_; }
    void set_ellipsis(bool ellipsis);

    // A band drawn behind the text, hugging its lines with `padding` around them (it may reach
    // past the label's rect by that much), so the text reads over any picture. Nothing is
    // drawn for an empty text or a style without fill and border.
    const StyleBox& backing() const { return backing_; }
    glm::vec2 backing_padding() const { return backing_padding_; }
    void set_backing(const StyleBox& style, glm::vec2 padding);
    // Where the band lies after the last layout, in layout space; empty without text.
    Rect backing_rect() const;

    // The lines of the last layout.
    std::vector<std::string> lines() const;

protected:
    float content_min_width(const LayoutContext& ctx) override;
    float content_min_height(const LayoutContext& ctx, float width) override;
    void on_arranged(const LayoutContext& ctx) override;
    void draw_self(const DrawContext& ctx) const override;

private:
    struct Line {
        std::string text;
        float width = 0.0f;
    };
    // Breaks the text for `width` unless the lines at hand were made for it.
    void break_lines(const LayoutContext& ctx, float width);
    // Left edge of a line and top of the block, for the rect at hand.
    float line_x(const Line& line) const;
    float block_top() const;

    std::string text_;
    float font_px_ = 15.0f;
    glm::vec4 color_{1.0f};
    bool wrap_ = false;
    bool ellipsis_ = false;
    StyleBox backing_;
    glm::vec2 backing_padding_{0.0f};
    TextAlign h_align_ = TextAlign::Begin;
    TextAlign v_align_ = TextAlign::Begin;

    std::vector<Line> lines_;
    float line_h_ = 0.0f;
    std::uint64_t lines_valid_ = false;
    float lines_width_ = -1.0f;
};

}  // namespace engine
