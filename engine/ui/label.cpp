#include "engine/ui/label.h"

#include <algorithm>
#include <utility>

#include "engine/ui/text_wrap.h"

namespace engine {

Label::Label(std::string text, std::string name) : Control(std::move(name)), text_(std::move(text)) {
    set_filter(PointerFilter::Ignore);
}

void Label::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    lines_valid_ = false;
    mark_layout_dirty();
}

void Label::set_font_px(float px) {
    if (px == font_px_) return;
    font_px_ = px;
    lines_valid_ = false;
    mark_layout_dirty();
}

void Label::set_wrap(bool wrap) {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    lines_valid_ = false;
    mark_layout_dirty();
}

std::vector<std::string> Label::lines() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const Line& l : lines_) out.push_back(l.text);
    return out;
}

void Label::break_lines(const LayoutContext& ctx, float width) {
    // Unwrapped lines do not depend on the width.
    if (lines_valid_ && (!wrap_ || lines_width_ == width)) return;
    lines_valid_ = true;
    lines_width_ = width;
    line_h_ = ctx.measurer.line_height(font_px_);
    std::vector<std::string> texts = text_.empty() ? std::vector<std::string>{}
                                     : wrap_        ? wrap_text(text_, width, font_px_, ctx.measurer)
                                                    : split_lines(text_);
    lines_.clear();
    for (std::string& t : texts) {
        const float w = ctx.measurer.measure(t, font_px_);
        lines_.push_back({std::move(t), w});
    }
}

float Label::content_min_width(const LayoutContext& ctx) {
    if (wrap_) return 0.0f;
    break_lines(ctx, 0.0f);
    float w = 0.0f;
    for (const Line& l : lines_) w = std::max(w, l.width);
    return w;
}

float Label::content_min_height(const LayoutContext& ctx, float width) {
    if (text_.empty()) return ctx.measurer.line_height(font_px_);
    break_lines(ctx, width);
    return static_cast<float>(lines_.size()) * line_h_;
}

void Label::on_arranged(const LayoutContext& ctx) { break_lines(ctx, rect().w); }

void Label::draw_self(const DrawContext& ctx) const {
    const Rect& r = rect();
    if (lines_.empty() || !ctx.may_show(r)) return;
    const float block_h = static_cast<float>(lines_.size()) * line_h_;
    float y = r.y + (r.h - block_h) * align_factor(v_align_);
    const float fx = align_factor(h_align_);
    for (const Line& l : lines_) {
        ctx.text({r.x + (r.w - l.width) * fx, y}, l.text, font_px_, color_);
        y += line_h_;
    }
}

}  // namespace engine
