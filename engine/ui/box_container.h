#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/control.h"
#include "engine/ui/text_align.h"

namespace engine {

// A row or a column. Children keep their minimum along the main axis, except that expanding
// children share the free space equally (a child whose minimum is larger than its share keeps
// the minimum, and the others share the rest). Without expanding children the packed group is
// placed by the main alignment; a child that does not fill the cross axis is placed by the
// cross alignment. Lets the pointer through unless told otherwise.
class BoxContainer : public Control {
public:
    enum class Axis : std::uint8_t { Horizontal, Vertical };

    BoxContainer(Axis axis, std::string name);

    Axis axis() const { return axis_; }
    float spacing() const { return spacing_; }
    void set_spacing(float spacing);
    TextAlign alignment() const { return align_; }
    void set_alignment(TextAlign main_axis);
    TextAlign cross_alignment() const { return cross_align_; }
    void set_cross_alignment(TextAlign cross_axis);

protected:
    float children_min_width(const LayoutContext& ctx) override;
    float children_min_height(const LayoutContext& ctx, float width) override;
    void arrange_children(const LayoutContext& ctx) override;

private:
    struct Slot {
        Control* child = nullptr;
        float min = 0.0f;    // along the main axis
        float share = 0.0f;  // what it got along the main axis
        bool expand = false;
    };
    bool horizontal() const { return axis_ == Axis::Horizontal; }
    // The width a child of a column gets from the column's width.
    float column_child_width(const LayoutContext& ctx, Control& child, float width) const;
    // Fills slots_ with the live children and their shares of `extent`.
    void share(const LayoutContext& ctx, float extent, float cross);

    Axis axis_;
    float spacing_ = 0.0f;
    TextAlign align_ = TextAlign::Begin;
    TextAlign cross_align_ = TextAlign::Begin;
    std::vector<Slot> slots_;
};

}  // namespace engine
