/*
 * Breaks text into measured lines during layout and draws those stored lines later. Minimum size
 * queries and on_arranged all go through break_lines, which reuses its result while it still fits;
 * drawing and backing_rect only read it. Setters that change the breaking drop the lines and mark
 * layout dirty, while colour, alignment and backing take effect at the next draw.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <utility>

#include "engine/ui/text_wrap.h"
#include "engine/ui/utf8.h"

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

void Label::set_ellipsis(bool ellipsis) {
    if (ellipsis == ellipsis_) return;
    ellipsis_ = ellipsis;
    lines_valid_ = false;
    mark_layout_dirty();
}

void Label::set_backing(const StyleBox& style, glm::vec2 padding) {
    backing_ = style;
    backing_padding_ = padding;
}

std::vector<std::string> Label::lines() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const Line& l : lines_) out.push_back(l.text);
    return out;
}

// Widths are compared exactly, so a height query followed by arranging at the same width breaks
// the text once. Each setter that affects breaking must clear `lines_valid_`, or old lines would
// be kept.
void Label::break_lines(const LayoutContext& ctx, float width) {
    // Unwrapped lines do not depend on the width, unless they are cut to it.
    if (lines_valid_ && ((!wrap_ && !ellipsis_) || lines_width_ == width)) return;
    lines_valid_ = true;
    lines_width_ = width;
    line_h_ = ctx.measurer.line_height(font_px_);
    std::vector<std::string> texts = text_.empty() ? std::vector<std::string>{}
                                     : wrap_        ? wrap_text(text_, width, font_px_, ctx.measurer)
                                                    : split_lines(text_);
    lines_.clear();
    static const std::string MARK = "\u2026";
    for (std::string& t : texts) {
        float w = ctx.measurer.measure(t, font_px_);
        if (ellipsis_ && w > width) {
            // The longest prefix that fits with the mark, found by halving over the character
            // boundaries (a gallery may hold many long names); a lone mark when nothing fits.
            std::vector<std::size_t> ends;
            // The full length is left out of `ends`, since the whole line is already known to be
            // too wide.
            for (std::size_t e = utf8_next(t, 0); e < t.size(); e = utf8_next(t, e)) ends.push_back(e);
            // Trailing spaces go, so the mark follows the last visible character directly.
            auto cut_at = [&](std::size_t end) {
                std::string candidate = t.substr(0, end);
                while (!candidate.empty() && candidate.back() == ' ') candidate.pop_back();
                return candidate + MARK;
            };
            std::string cut = MARK;
            std::size_t lo = 0;
            std::size_t hi = ends.size();
            // Entries below `lo` fit, those from `hi` on do not. With 10-pixel characters and
            // mark, "abcdefgh" at width 50 tries 4 characters (50, fits), 6 (70) and 5 (60), and
            // ends as "abcd" plus the mark.
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                std::string candidate = cut_at(ends[mid]);
                if (ctx.measurer.measure(candidate, font_px_) <= width) {
                    cut = std::move(candidate);
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            t = std::move(cut);
            w = ctx.measurer.measure(t, font_px_);
        }
        lines_.push_back({std::move(t), w});
    }
}

float Label::content_min_width(const LayoutContext& ctx) {
    if (wrap_ || ellipsis_) return 0.0f;
    // Width 0 is harmless here: without wrap and ellipsis the lines do not depend on it.
    break_lines(ctx, 0.0f);
    float w = 0.0f;
    for (const Line& l : lines_) w = std::max(w, l.width);
    return w;
}

float Label::content_min_height(const LayoutContext& ctx, float width) {
    // An empty label still keeps one line's height, though it has no lines to draw.
    if (text_.empty()) return ctx.measurer.line_height(font_px_);
    break_lines(ctx, width);
    return static_cast<float>(lines_.size()) * line_h_;
}

// The final width may differ from the one the minimum was asked for, so the lines are settled here
// before drawing.
void Label::on_arranged(const LayoutContext& ctx) { break_lines(ctx, rect().w); }

float Label::line_x(const Line& line) const {
    const Rect& r = rect();
    return r.x + (r.w - line.width) * align_factor(h_align_);
}

float Label::block_top() const {
    const Rect& r = rect();
    return r.y + (r.h - static_cast<float>(lines_.size()) * line_h_) * align_factor(v_align_);
}

namespace {

constexpr float BACKING_SCALE_ALLOWANCE = 0.03f;

}  // namespace

Rect Label::backing_rect() const {
    if (lines_.empty()) return {};
    // Starts inside out, right edge as minimum and left edge as maximum, so the lines pull both
    // ends to their own extent.
    float x0 = rect().x + rect().w;
    float x1 = rect().x;
    for (const Line& l : lines_) {
        x0 = std::min(x0, line_x(l));
        x1 = std::max(x1, line_x(l) + l.width);
    }
    const float y0 = block_top();
    const float h = static_cast<float>(lines_.size()) * line_h_;
    // Text drawn under a scale is set at a whole pixel size whose hinted advances run up to a
    // few percent wider than the measured line scaled down: the band allows for that.
    const glm::vec2 pad = backing_padding_ + glm::vec2(BACKING_SCALE_ALLOWANCE * (x1 - x0), 0.0f);
    // Lines spanning 200 pixels with padding 4 get 4 + 0.03 * 200 = 10 on each side, so the band
    // is 220 wide.
    return {x0 - pad.x, y0 - pad.y, x1 - x0 + 2.0f * pad.x, h + 2.0f * pad.y};
}

void Label::draw_self(const DrawContext& ctx) const {
    const Rect& r = rect();
    if (lines_.empty()) return;
    const Rect band = backing_rect();
    // Tested apart from the label's rect, because the padding can bring the band into view when
    // the rect is not.
    if (ctx.may_show(band)) ctx.rect(band, backing_);
    if (!ctx.may_show(r)) return;
    float y = block_top();
    for (const Line& l : lines_) {
        ctx.text({line_x(l), y}, l.text, font_px_, color_);
        y += line_h_;
    }
}

}  // namespace engine
