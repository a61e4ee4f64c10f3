/*
 * Lays children out in a row or a column in two steps: minimum sizes are asked for first, then
 * arrange_children() places the children in the final rect. share() does the sums along the main
 * axis and leaves them in slots_, a scratch list that is refilled on each call and read right
 * after it. Widths are settled before heights, because a child's minimum height is asked for at a
 * given width.
 */
#include "engine/ui/box_container.h"

#include <algorithm>
#include <utility>

namespace engine {

BoxContainer::BoxContainer(Axis axis, std::string name) : Control(std::move(name)), axis_(axis) {
    set_filter(PointerFilter::Pass);
}

void BoxContainer::set_spacing(float spacing) {
    if (spacing == spacing_) return;
    spacing_ = spacing;
    mark_layout_dirty();
}

void BoxContainer::set_alignment(TextAlign main_axis) {
    align_ = main_axis;
    mark_layout_dirty();
}

void BoxContainer::set_cross_alignment(TextAlign cross_axis) {
    cross_align_ = cross_axis;
    mark_layout_dirty();
}

float BoxContainer::column_child_width(const LayoutContext& ctx, Control& child,
                                       float width) const {
    return child.h_flags().fill ? width : child.min_width(ctx);
}

void BoxContainer::share(const LayoutContext& ctx, float extent, float cross) {
    slots_.clear();
    float fixed = 0.0f;
    std::size_t expanders = 0;
    for_each_live_child([&](Control& c) {
        Slot s;
        s.child = &c;
        s.expand = horizontal() ? c.h_flags().expand : c.v_flags().expand;
        s.min = horizontal() ? c.min_width(ctx)
                             : c.min_height(ctx, column_child_width(ctx, c, cross));
        s.share = s.min;
        if (s.expand) {
            ++expanders;
        } else {
            fixed += s.min;
        }
        slots_.push_back(s);
    });
    if (slots_.empty()) return;
    // With extent 300, spacing 10, a fixed child of 50 and expanders with minimums 150 and 20,
    // free is 300 - 50 - 20 = 230. Each expander would get 115, so the one with 150 drops out; the
    // last one gets 230 - 150 = 80, and 50 + 150 + 80 + 20 is 300 again.
    float free = extent - fixed - spacing_ * static_cast<float>(slots_.size() - 1);
    // Expanders whose minimum exceeds the equal share drop out at their minimum, which leaves
    // less for the rest; repeat until every remaining expander fits its share.
    bool settled = false;
    // Each unsettled pass removes at least one expander, so the loop ends, and the count is tested
    // before it divides. If free is negative, expanders with non-negative minimums drop out and
    // the children overflow the extent.
    while (!settled && expanders > 0) {
        settled = true;
        const float each = free / static_cast<float>(expanders);
        for (Slot& s : slots_) {
            if (s.expand && s.min > each) {
                s.expand = false;
                free -= s.min;
                --expanders;
                settled = false;
            }
        }
        if (settled) {
            for (Slot& s : slots_) {
                if (s.expand) s.share = each;
            }
        }
    }
}

float BoxContainer::children_min_width(const LayoutContext& ctx) {
    float total = 0.0f;
    float widest = 0.0f;
    std::size_t n = 0;
    for_each_live_child([&](Control& c) {
        const float w = c.min_width(ctx);
        total += w;
        widest = std::max(widest, w);
        ++n;
    });
    if (!horizontal()) return widest;
    // n is unsigned, so n - 1 would wrap for an empty row. Children of 40, 60 and 50 with spacing
    // 10 need 150 + 20 = 170.
    return n == 0 ? 0.0f : total + spacing_ * static_cast<float>(n - 1);
}

float BoxContainer::children_min_height(const LayoutContext& ctx, float width) {
    if (!horizontal()) {
        float total = 0.0f;
        std::size_t n = 0;
        for_each_live_child([&](Control& c) {
            total += c.min_height(ctx, column_child_width(ctx, c, width));
            ++n;
        });
        return n == 0 ? 0.0f : total + spacing_ * static_cast<float>(n - 1);
    }
    // A row reads no cross size in share(), so 0 is passed. The widths used below match those
    // arrange_children() picks for the same extent, so the heights agree.
    share(ctx, width, 0.0f);
    float tallest = 0.0f;
    for (const Slot& s : slots_) {
        const float w = s.child->h_flags().fill ? s.share : s.min;
        tallest = std::max(tallest, s.child->min_height(ctx, w));
    }
    return tallest;
}

void BoxContainer::arrange_children(const LayoutContext& ctx) {
    const Rect& r = rect();
    const float extent = horizontal() ? r.w : r.h;
    const float cross = horizontal() ? r.h : r.w;
    share(ctx, extent, cross);
    if (slots_.empty()) return;

    float used = spacing_ * static_cast<float>(slots_.size() - 1);
    for (const Slot& s : slots_) used += s.share;
    // With 80 left over and a factor of 0.5 the group starts at 40. A group larger than the extent
    // starts at the near edge instead of at a negative position.
    float pos = std::max(0.0f, extent - used) * align_factor(align_);
    const float cross_f = align_factor(cross_align_);

    for (const Slot& s : slots_) {
        Control& c = *s.child;
        const SizeFlags main_flags = horizontal() ? c.h_flags() : c.v_flags();
        const SizeFlags cross_flags = horizontal() ? c.v_flags() : c.h_flags();
        // A child that does not fill its share sits in it by the main alignment.
        const float main_size = main_flags.fill ? s.share : s.min;
        const float main_pos = pos + (s.share - main_size) * align_factor(align_);
        Rect cr;
        if (horizontal()) {
            const float h = cross_flags.fill ? cross : c.min_height(ctx, main_size);
            cr = {r.x + main_pos, r.y + (cross - h) * cross_f, main_size, h};
        } else {
            const float w = column_child_width(ctx, c, cross);
            cr = {r.x + (cross - w) * cross_f, r.y + main_pos, w, main_size};
        }
        c.arrange(ctx, cr);
        pos += s.share + spacing_;
    }
}

}  // namespace engine
