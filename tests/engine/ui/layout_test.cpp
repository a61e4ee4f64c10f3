/*
 * Builds small control trees, lays them out at a known viewport size and compares the resulting
 * rectangles and text lines with numbers worked out by hand. The Layout fixture supplies the root
 * and a fake text measurer, so text sizes do not depend on a real font. Tests change properties,
 * call lay_out() and then read rect() or lines(). The last one leaves that call out after a
 * change, to check that drawing does the pending layout itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/hbox.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox.h"
#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::Rect;
using ui_test::same_rect;

class Layout : public ::testing::Test {
protected:
    // The expected numbers rest on its sizes at 16 px: 8 px for each character and 20 px for each
    // line. "abc" is 24 wide, and 12 characters take 96. Labels set the font size to 16 for this
    // reason.
    ui_test::FakeMeasurer measurer;
    engine::UiRoot ui{measurer};
    // The default viewport is 1080 by 1920, and the anchor results in the tests are fractions of
    // it.
    void lay_out(float w = 1080.0f, float h = 1920.0f) { ui.layout({w, h}); }
};

TEST_F(Layout, AnchorsPlaceControlsInTheirParent) {
    struct Case {
        const char* what;
        engine::Edges anchors;
        engine::Edges offsets;
        glm::vec2 min_size;
        engine::Grow grow;
        // `want` is x, y, width and height, while anchors and offsets are left, top, right and
        // bottom edges.
        Rect want;
    };
    // Each edge is the anchor times the parent's size plus the offset. For the bottom bar, left is
    // 0 + 16, top 1920 - 96 = 1824, right 1080 - 16 = 1064 and bottom 1920 - 16 = 1904, which
    // gives 1048 by 80. When the span is smaller than the minimum size, the minimum wins and the
    // grow direction decides which way the extra goes.
    const std::vector<Case> cases = {
        {"full rect", {0, 0, 1, 1}, {}, {}, engine::Grow::End, {0, 0, 1080, 1920}},
        {"top quarter", {0, 0, 1, 0.25f}, {}, {}, engine::Grow::End, {0, 0, 1080, 480}},
        {"centred 5/6 by 1/3", {1.0f / 12, 1.0f / 3, 11.0f / 12, 2.0f / 3}, {}, {},
         engine::Grow::End, {90, 640, 900, 640}},
        {"bottom bar", {0, 1, 1, 1}, {16, -96, -16, -16}, {}, engine::Grow::End,
         {16, 1824, 1048, 80}},
        {"centre point grown both ways", {0.5f, 0.5f, 0.5f, 0.5f}, {}, {100, 40},
         engine::Grow::Both, {490, 940, 100, 40}},
        {"right edge grown leftwards", {1, 0, 1, 0}, {}, {50, 20}, engine::Grow::Begin,
         {1030, -20, 50, 20}},
        {"too small span keeps the minimum", {0, 0, 0.01f, 0.01f}, {}, {60, 30},
         engine::Grow::End, {0, 0, 60, 30}},
    };
    for (const Case& c : cases) {
        auto* p = ui.root().emplace_child<engine::Panel>(c.what);
        p->set_anchors(c.anchors.left, c.anchors.top, c.anchors.right, c.anchors.bottom);
        p->set_offsets(c.offsets.left, c.offsets.top, c.offsets.right, c.offsets.bottom);
        p->set_min_size(c.min_size);
        // The same direction is used on both axes. That is why the case at the right edge also
        // grows upwards, from y 0 to -20.
        p->set_grow(c.grow, c.grow);
        lay_out();
        EXPECT_TRUE(same_rect(p->rect(), c.want)) << c.what;
        p->queue_free();
    }
}

TEST_F(Layout, NestedAnchorsAreRelativeToTheParentRect) {
    auto* outer = ui.root().emplace_child<engine::Panel>();
    outer->set_anchors(0.5f, 0.0f, 1.0f, 0.5f);  // {540, 0, 540, 960}
    auto* inner = outer->emplace_child<engine::Panel>();
    inner->set_full_rect(20.0f);
    lay_out();
    // The margin of 20 is taken from all four sides of the outer panel: x 540 + 20, width 540 -
    // 40, height 960 - 40.
    EXPECT_TRUE(same_rect(inner->rect(), {560, 20, 500, 920}));
}

TEST_F(Layout, RowSharesItsWidthEquallyBetweenExpandingChildren) {
    auto* row = ui.root().emplace_child<engine::HBox>();
    // With all anchors at 0 the offsets are plain coordinates in the parent, so the row is exactly
    // 400 by 100.
    row->set_anchors(0, 0, 0, 0);
    row->set_offsets(0, 0, 400, 100);
    row->set_spacing(8);
    std::vector<engine::Button*> buttons;
    // Different text widths must not change the shares.
    for (const char* t : {"‹ Prev", "↻ Redo", "Next ›", "Gallery"}) {
        auto* b = row->emplace_child<engine::Button>(t);
        b->set_h_expand(true);
        buttons.push_back(b);
    }
    lay_out();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Three gaps of 8 leave 376, or 94 for each of the four buttons. Each starts 94 + 8 = 102
        // after the one before. The height is the full 100 of the row.
        EXPECT_TRUE(same_rect(buttons[i]->rect(), {102.0f * static_cast<float>(i), 0, 94, 100}))
            << i;
    }
}

// The shares have to be worked out again once a child falls back to its minimum. Keeping the first
// share of 93.3 for the other two would need about 407 px in a row of 300.
TEST_F(Layout, RowGivesAnExpanderItsMinimumWhenTheShareIsTooSmall) {
    auto* row = ui.root().emplace_child<engine::HBox>();
    row->set_offsets(0, 0, 300, 40);
    auto* wide = row->emplace_child<engine::Panel>();
    wide->set_min_size({200, 0});
    wide->set_h_expand(true);
    auto* fixed = row->emplace_child<engine::Panel>();
    fixed->set_min_size({20, 0});
    auto* a = row->emplace_child<engine::Panel>();
    a->set_h_expand(true);
    auto* b = row->emplace_child<engine::Panel>();
    b->set_h_expand(true);
    lay_out();
    // 280 free for three expanders is 93.3 each, too little for `wide`; the other two share 80.
    EXPECT_TRUE(same_rect(wide->rect(), {0, 0, 200, 40}));
    EXPECT_TRUE(same_rect(fixed->rect(), {200, 0, 20, 40}));
    EXPECT_TRUE(same_rect(a->rect(), {220, 0, 40, 40}));
    EXPECT_TRUE(same_rect(b->rect(), {260, 0, 40, 40}));
}

TEST_F(Layout, ColumnStacksMinimumHeightsAndSkipsHiddenChildren) {
    auto* column = ui.root().emplace_child<engine::VBox>();
    // Top and bottom anchors are both 0 and the offsets leave no height, so the column is as tall
    // as its content needs. The width still follows the viewport: 1080 less 10 on each side.
    column->set_anchors(0, 0, 1, 0);  // height from the content
    column->set_offsets(10, 5, -10, 0);
    column->set_spacing(16);
    auto* label = column->emplace_child<engine::Label>("Level cleared");
    label->set_font_px(16);  // one line: 20 px
    auto* hidden = column->emplace_child<engine::Button>("Hidden");
    hidden->set_visible(false);
    auto* view = column->emplace_child<engine::Button>("View Image");
    view->set_min_size({0, 52});
    auto* next = column->emplace_child<engine::Button>("Next Level");
    next->set_min_size({0, 54});
    auto* free = column->emplace_child<engine::Panel>();
    free->set_v_expand(true);
    lay_out();
    // Three gaps for four visible children. The hidden button takes neither height nor a gap,
    // while the empty expanding panel has no height but still gets its gap.
    EXPECT_TRUE(same_rect(column->rect(), {10, 5, 1060, 20 + 52 + 54 + 0 + 3 * 16}));
    EXPECT_TRUE(same_rect(label->rect(), {10, 5, 1060, 20}));
    EXPECT_TRUE(same_rect(view->rect(), {10, 41, 1060, 52}));
    // Each child starts where the last one ended plus 16: the label ends at 25, the view button
    // runs from 41 to 93, and this one starts at 109.
    EXPECT_TRUE(same_rect(next->rect(), {10, 109, 1060, 54}));

    // Given more height than it needs, the expanding child takes the rest.
    column->set_anchors(0, 0, 1, 1);
    column->set_offsets(0, 0, 0, 0);
    lay_out();
    // The other children and the three gaps use 20 + 52 + 54 + 48 = 174, and the panel gets what
    // is left below them.
    EXPECT_TRUE(same_rect(free->rect(), {0, 174, 1080, 1920 - 174}));
}

TEST_F(Layout, PanelGrowsToHoldItsAnchoredContent) {
    // A card in a list: its height comes from the column inside it, less its margins.
    auto* column = ui.root().emplace_child<engine::VBox>();
    column->set_full_rect();
    auto* card = column->emplace_child<engine::Panel>();
    auto* inner = card->emplace_child<engine::VBox>();
    inner->set_full_rect(12.0f);
    inner->emplace_child<engine::Button>("Sign In")->set_min_size({0, 50});
    inner->emplace_child<engine::Button>("Create Account")->set_min_size({0, 50});
    auto* after = column->emplace_child<engine::Panel>();
    after->set_min_size({0, 10});
    lay_out();
    // Two buttons of 50 plus a margin of 12 above and below make 124. The card has no minimum size
    // of its own, so a layout that ignored its anchored content would give it no height and put
    // `after` at 0.
    EXPECT_TRUE(same_rect(card->rect(), {0, 0, 1080, 124}));
    EXPECT_TRUE(same_rect(after->rect(), {0, 124, 1080, 10}));
}

TEST_F(Layout, WrappedLabelBreaksAtWordsForItsWidth) {
    auto* column = ui.root().emplace_child<engine::VBox>();
    column->set_offsets(0, 0, 100, 0);  // 100 px: 12 characters at 16 px
    auto* label = column->emplace_child<engine::Label>(
        "Tap exposed screws matching the top boxes.\nClear panels");
    label->set_font_px(16);
    label->set_wrap(true);
    auto* below = column->emplace_child<engine::Panel>();
    lay_out();
    // "Tap exposed" is 11 characters, and adding "screws" would make 18. "matching the" is exactly
    // 12, or 96 px, and still fits. The line break in the text starts a new line whatever room is
    // left.
    const std::vector<std::string> want = {"Tap exposed", "screws", "matching the", "top boxes.",
                                           "Clear panels"};
    EXPECT_EQ(label->lines(), want);
    EXPECT_FLOAT_EQ(label->rect().h, 5 * 20.0f);
    // Wrapping has to be settled before the heights are: the five lines push the next child down
    // to 100.
    EXPECT_FLOAT_EQ(below->rect().y, 100.0f);

    // A word longer than the width keeps a line of its own.
    label->set_text("a verylongwordindeed b");
    lay_out();
    // The long word has 18 characters, or 144 px, and sticks out of the label instead of being
    // split.
    EXPECT_EQ(label->lines(), (std::vector<std::string>{"a", "verylongwordindeed", "b"}));
}

// With the ellipsis a line wider than the label is cut to fit and ends in the mark; the text
// itself stays whole. 100 px hold 12 characters at 16 px.
TEST_F(Layout, EllipsisCutsLinesWiderThanTheLabel) {
    struct Case {
        const char* text;
        bool wrap;
        std::vector<std::string> lines;
    };
    // The mark counts as one character, so a cut line keeps at most 11 others. With wrapping on,
    // the text is broken into lines first and each line is cut by itself. The accented row has 13
    // characters of two bytes each and also keeps 11, so the cut counts characters, not bytes.
    const std::vector<Case> cases = {
        {"fits in here", false, {"fits in here"}},
        {"a_very_long_file_name.png", false, {"a_very_long\u2026"}},
        {"a_very_long_file_name.png\nTap to view", true, {"a_very_long\u2026", "Tap to view"}},
        {"two words_that_run_long", true, {"two", "words_that_\u2026"}},
        // A space before the cut is dropped rather than shown before the mark.
        {"abcdefghij  klm", false, {"abcdefghij\u2026"}},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", false,
         {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u2026"}},
    };
    auto* row = ui.root().emplace_child<engine::HBox>();
    row->set_offsets(0, 0, 160, 0);
    auto* label = row->emplace_child<engine::Label>();
    label->set_font_px(16);
    label->set_ellipsis(true);
    // The label takes what the side panel leaves: 160 - 60 = 100.
    label->set_h_expand(true);
    auto* side = row->emplace_child<engine::Panel>();
    side->set_min_size({60, 10});
    // One label is reused for all cases, so both its text and its wrap flag must be set in each
    // round.
    for (const Case& c : cases) {
        label->set_text(c.text);
        label->set_wrap(c.wrap);
        lay_out();
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->lines(), c.lines) << c.text;
        EXPECT_FLOAT_EQ(label->rect().w, 100.0f) << c.text;  // the row does not grow for it
        for (const std::string& line : label->lines())
            EXPECT_LE(measurer.measure(line, 16), label->rect().w) << line;
    }
    // Widened, the whole text shows again.
    label->set_wrap(false);
    label->set_text("a_very_long_file_name.png");
    // The label now gets 400 - 60 = 340 px, and the 25 characters need 200. The full name can only
    // come back because the cut lines never replaced the stored text.
    row->set_offsets(0, 0, 400, 0);
    lay_out();
    EXPECT_EQ(label->lines(), (std::vector<std::string>{"a_very_long_file_name.png"}));
}

TEST_F(Layout, RowCentresItsPackedChildren) {
    auto* row = ui.root().emplace_child<engine::HBox>();
    row->set_offsets(0, 0, 200, 50);
    row->set_spacing(4);
    row->set_alignment(engine::TextAlign::Center);
    row->set_cross_alignment(engine::TextAlign::Center);
    std::vector<engine::Panel*> holes;
    for (int i = 0; i < 3; ++i) {
        auto* h = row->emplace_child<engine::Panel>();
        h->set_min_size({18, 18});
        // With both vertical flags off the panel keeps its own height of 18. Otherwise it would
        // fill the height of the row, as the children in the other row tests do, and the cross
        // alignment would have nothing to move.
        h->set_v_flags({false, false});
        holes.push_back(h);
    }
    lay_out();
    // 3 × 18 + 2 × 4 = 62 wide, (200 - 62) / 2 = 69 from the left, (50 - 18) / 2 = 16 down.
    EXPECT_TRUE(same_rect(holes[0]->rect(), {69, 16, 18, 18}));
    // Each panel starts 18 + 4 = 22 after the one before: 69, 91, 113.
    EXPECT_TRUE(same_rect(holes[1]->rect(), {91, 16, 18, 18}));
    EXPECT_TRUE(same_rect(holes[2]->rect(), {113, 16, 18, 18}));

    row->set_alignment(engine::TextAlign::End);
    row->set_cross_alignment(engine::TextAlign::End);
    lay_out();
    // Packed to the end, the last panel touches the right and bottom edges: 200 - 18 = 182 and 50
    // - 18 = 32.
    EXPECT_TRUE(same_rect(holes[2]->rect(), {182, 32, 18, 18}));
}

TEST_F(Layout, ChangesAreLaidOutBeforeTheNextDrawOrHitTest) {
    auto* row = ui.root().emplace_child<engine::HBox>();
    row->set_full_rect();
    auto* label = row->emplace_child<engine::Label>("abc");
    label->set_font_px(16);
    auto* after = row->emplace_child<engine::Button>("x");
    lay_out();
    EXPECT_FLOAT_EQ(after->rect().x, 24.0f);
    // The flag has to be clear here, or the check after the text change would prove nothing.
    EXPECT_FALSE(ui.needs_layout());

    label->set_text("abcdef");
    EXPECT_TRUE(ui.needs_layout());
    engine::DrawList list;
    // No lay_out() call comes before this. The button moves from 24 to 48, the width of six
    // characters, only because draw() lays out the changed tree first. The list itself is not
    // looked at.
    ui.draw(list);
    EXPECT_FLOAT_EQ(after->rect().x, 48.0f);

    // A new viewport size is a change too.
    lay_out(500, 500);
    // The row fills the root and stretches its children, so the button's height follows the new
    // viewport.
    EXPECT_FLOAT_EQ(after->rect().h, 500.0f);
}

}  // namespace
