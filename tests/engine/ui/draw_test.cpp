#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/text_input.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vbox.h"
#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::PointerEvent;
using engine::PointerKind;
using engine::Rect;
using engine::UiRectCmd;
using engine::UiTextCmd;
using ui_test::same_rect;

// Keeps the commands of one type in their drawing order and copies them, so the result may outlive
// the list, even a temporary one.
template <class T>
std::vector<T> all_of(const engine::DrawList& list) {
    std::vector<T> out;
    for (const auto& c : list.commands) {
        if (const auto* t = std::get_if<T>(&c.item)) out.push_back(*t);
    }
    return out;
}

PointerEvent event(PointerKind kind, float x, float y) {
    PointerEvent e;
    e.kind = kind;
    e.position = {x, y};
    // Motion, wheel and touch events keep the default button; a mouse press or release needs the
    // left one to act on a button.
    if (kind == PointerKind::MouseButtonPress || kind == PointerKind::MouseButtonRelease) {
        e.button = engine::MouseButton::Left;
    }
    return e;
}

class Draw : public ::testing::Test {
protected:
    // Layout comes first because drawing uses the rectangles it computes.
    engine::DrawList draw() {
        engine::DrawList list;
        ui.layout({1080, 1920});
        ui.draw(list);
        return list;
    }
    // Takes a rectangle as position and size, but offsets are edges, hence r.x + r.w. The fixed
    // radius of 10 and white border of 2 are what the scale and opacity tests count on.
    engine::Panel* panel(engine::Control& parent, Rect r, glm::vec4 fill) {
        auto* p = parent.emplace_child<engine::Panel>();
        p->set_offsets(r.x, r.y, r.x + r.w, r.y + r.h);
        p->set_style({fill, 10.0f, {1, 1, 1, 1}, 2.0f});
        return p;
    }

    // Must stay above the UI root: members are constructed in this order, and the root is given
    // the measurer.
    ui_test::FakeMeasurer measurer;
    engine::UiRoot ui{measurer};
};

TEST_F(Draw, ParentsComeBeforeChildrenAndEarlierSiblingsBeforeLater) {
    auto* back = panel(ui.root(), {0, 0, 100, 100}, {1, 0, 0, 1});
    auto* label = back->emplace_child<engine::Label>("hi");
    label->set_full_rect();
    panel(ui.root(), {50, 50, 100, 100}, {0, 0, 1, 1});
    const engine::DrawList list = draw();
    // The label comes between the panels, since a whole subtree is recorded before the next
    // sibling; the later panel thus covers the earlier one and its text.
    ASSERT_EQ(list.commands.size(), 3u);
    EXPECT_EQ(std::get<UiRectCmd>(list.commands[0].item).fill, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(std::get<UiTextCmd>(list.commands[1].item).text, "hi");
    EXPECT_EQ(std::get<UiRectCmd>(list.commands[2].item).fill, glm::vec4(0, 0, 1, 1));
}

TEST_F(Draw, OpacityMultipliesIntoTheSubtree) {
    auto* outer = panel(ui.root(), {0, 0, 100, 100}, {1, 1, 1, 0.8f});
    outer->set_opacity(0.5f);
    auto* inner = panel(*outer, {0, 0, 50, 50}, {1, 1, 1, 1});
    inner->set_opacity(0.5f);
    auto* message = inner->emplace_child<engine::Label>("Not enough cash");
    message->set_font_color({1, 1, 1, 0.9f});

    auto rects = all_of<UiRectCmd>(draw());
    ASSERT_EQ(rects.size(), 2u);
    // Each alpha is multiplied by every opacity from the root down: 0.8 · 0.5 = 0.4 for the outer
    // fill, 1 · 0.5 · 0.5 = 0.25 for the inner one, and 0.9 · 0.25 = 0.225 for the text.
    EXPECT_FLOAT_EQ(rects[0].fill.a, 0.4f);
    EXPECT_FLOAT_EQ(rects[0].border.a, 0.5f);
    EXPECT_FLOAT_EQ(rects[1].fill.a, 0.25f);
    EXPECT_FLOAT_EQ(rects[1].fill.r, 1.0f);  // colour itself untouched
    auto texts = all_of<UiTextCmd>(draw());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FLOAT_EQ(texts[0].color.a, 0.225f);

    // Fully faded out: nothing is recorded, yet the line keeps its place and text.
    inner->set_opacity(0.0f);
    // The one command left is the outer panel; the inner panel and its label are gone.
    EXPECT_EQ(draw().commands.size(), 1u);
    EXPECT_EQ(ui.inspect().back().text, "Not enough cash");
}

TEST_F(Draw, ScaleAboutThePivotScalesGeometryAndText) {
    auto* box = panel(ui.root(), {100, 200, 50, 40}, {1, 1, 1, 1});
    auto* label = box->emplace_child<engine::Label>("+");
    label->set_offsets(10, 8, 40, 30);
    label->set_font_px(16);
    box->set_scale({1.5f, 1.5f});  // about the top-left corner
    const engine::DrawList list = draw();
    const auto rect = std::get<UiRectCmd>(list.commands[0].item);
    // The top-left corner stays put and 50 x 40 grows to 75 x 60.
    EXPECT_TRUE(same_rect(rect.rect, {100, 200, 75, 60}));
    EXPECT_FLOAT_EQ(rect.radius, 15.0f);
    EXPECT_FLOAT_EQ(rect.border_width, 3.0f);
    const auto text = std::get<UiTextCmd>(list.commands[1].item);
    // The label's offset inside the box is scaled too: 100 + 10 · 1.5 = 115 and 200 + 8 · 1.5 =
    // 212.
    EXPECT_FLOAT_EQ(text.origin.x, 115.0f);
    EXPECT_FLOAT_EQ(text.origin.y, 212.0f);
    EXPECT_FLOAT_EQ(text.font_px, 24.0f);
    EXPECT_TRUE(same_rect(label->screen_rect(), {115, 212, 45, 33}));

    // About its centre instead.
    box->set_pivot({25, 20});
    const auto centred = std::get<UiRectCmd>(draw().commands[0].item);
    // The centre (125, 220) now stays fixed, and half of the new size is taken off it: 125 − 37.5
    // = 87.5 and 220 − 30 = 190.
    EXPECT_TRUE(same_rect(centred.rect, {87.5f, 190, 75, 60}));
    EXPECT_EQ(label->rect().x, 110.0f) << "layout does not see the scale";
}

TEST_F(Draw, ButtonShowsTheLookOfItsState) {
    auto* b = ui.root().emplace_child<engine::Button>("Next Level");
    b->set_offsets(0, 0, 200, 60);
    // The four looks differ in red alone, so the recorded fill tells the state.
    const glm::vec4 normal{0.1f, 0, 0, 1}, hovered{0.2f, 0, 0, 1}, pressed{0.3f, 0, 0, 1},
        disabled{0.4f, 0, 0, 1};
    b->set_look(engine::ButtonState::Normal, {normal, 14, {}, 0});
    b->set_look(engine::ButtonState::Hovered, {hovered, 14, {}, 0});
    b->set_look(engine::ButtonState::Pressed, {pressed, 14, {}, 0});
    b->set_look(engine::ButtonState::Disabled, {disabled, 14, {}, 0});
    b->set_text_color({0.94f, 0.98f, 1, 1});
    b->set_disabled_text_color({0.7f, 0.75f, 0.8f, 0.55f});
    // Lays out and draws anew on each call, so it shows the state after the latest event; at()
    // throws if no rectangle was recorded.
    auto fill = [&] { return all_of<UiRectCmd>(draw()).at(0).fill; };

    EXPECT_EQ(fill(), normal);
    ui.handle_pointer(event(PointerKind::MouseMotion, 100, 30));
    EXPECT_EQ(fill(), hovered);
    ui.handle_pointer(event(PointerKind::MouseButtonPress, 100, 30));
    EXPECT_EQ(fill(), pressed);
    // x 300 is outside the button, which is 200 wide, while the press is still held.
    ui.handle_pointer(event(PointerKind::MouseMotion, 300, 30));
    EXPECT_NE(fill(), pressed) << "held but dragged off";
    ui.handle_pointer(event(PointerKind::MouseButtonRelease, 300, 30));
    // A further motion after the release, still outside, settles the hover state before the normal
    // look is expected.
    ui.handle_pointer(event(PointerKind::MouseMotion, 300, 30));
    EXPECT_EQ(fill(), normal);
    b->set_disabled(true);
    // The pointer is back over the button, yet the disabled look must win over the hovered one.
    ui.handle_pointer(event(PointerKind::MouseMotion, 100, 30));
    EXPECT_EQ(fill(), disabled);
    const auto text = all_of<UiTextCmd>(draw()).at(0);
    EXPECT_FLOAT_EQ(text.color.a, 0.55f);
    // 10 characters of 7.5 px, centred; a line of 18.75 px, centred.
    EXPECT_FLOAT_EQ(text.origin.x, 62.5f);
    EXPECT_FLOAT_EQ(text.origin.y, 20.625f);
}

// A list 200 px tall over five 100 px rows.
class Scroll : public Draw {
protected:
    // The content is 5 · 100 = 500 tall in a view of 200, so the offset can run from 0 to 300. The
    // tests below rely on these numbers.
    Scroll() {
        list = ui.root().emplace_child<engine::ScrollList>();
        list->set_offsets(0, 100, 300, 300);
        list->set_wheel_step(60.0f);
        auto* column = list->emplace_child<engine::VBox>();
        for (int i = 0; i < 5; ++i) {
            auto* b = column->emplace_child<engine::Button>("Row " + std::to_string(i));
            b->set_min_size({0, 100});
            // The row number is captured by value because the loop variable is gone by the time of
            // a press.
            b->set_on_pressed([this, i] { pressed.push_back(i); });
            rows.push_back(b);
        }
        // Gives the rows their rectangles, so that a test can send pointer events before drawing
        // anything itself.
        draw();
    }
    engine::ScrollList* list = nullptr;
    std::vector<engine::Button*> rows;
    std::vector<int> pressed;
};

TEST_F(Scroll, ContentIsClippedToTheView) {
    EXPECT_FLOAT_EQ(list->content_height(), 500.0f);
    const engine::DrawList drawn = draw();
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(drawn.commands.empty());
    for (const auto& c : drawn.commands) {
        EXPECT_TRUE(c.clipped);
        EXPECT_TRUE(same_rect(c.clip, {0, 100, 300, 200}));
    }
    // Rows wholly below the view are not recorded at all: two rows, then the bar's track and thumb.
    EXPECT_EQ(all_of<UiRectCmd>(drawn).size(), 2u + 2u);
    // The pointer is clipped too: row 2 lies at 300-400, outside the view.
    EXPECT_FALSE(ui.handle_pointer(event(PointerKind::MouseButtonPress, 50, 350)));
}

TEST_F(Scroll, WheelAndDragScrollWithinBounds) {
    PointerEvent wheel = event(PointerKind::MouseWheel, 50, 150);
    wheel.relative = {0, -2};  // towards the user: further down the list
    EXPECT_TRUE(ui.handle_pointer(wheel));
    draw();
    // Two notches of 60 px each.
    EXPECT_FLOAT_EQ(list->scroll_offset(), 120.0f);
    // Row 1 starts at 100 + 100 and moves up by 120, to 80, partly above the view's top at 100.
    EXPECT_FLOAT_EQ(rows[1]->screen_rect().y, 80.0f);
    wheel.relative = {0, -10};
    ui.handle_pointer(wheel);
    draw();
    // Ten more notches would make 720; the offset stops at 500 − 200 = 300.
    EXPECT_FLOAT_EQ(list->scroll_offset(), 300.0f);

    // A drag that starts on a row scrolls once past the threshold and cancels the row's press.
    PointerEvent t = event(PointerKind::TouchPress, 50, 150);
    EXPECT_TRUE(ui.handle_pointer(t));
    t.kind = PointerKind::TouchDrag;
    t.position.y = 160;  // within the threshold: still the row's press
    ui.handle_pointer(t);
    EXPECT_EQ(ui.captured(), rows[3]);
    t.position.y = 250;
    ui.handle_pointer(t);
    EXPECT_EQ(ui.captured(), list);
    draw();
    // The finger is 100 px below where it went down, so 300 − 100 = 200. The first 10 px, moved
    // while still under the threshold, count as well.
    EXPECT_FLOAT_EQ(list->scroll_offset(), 200.0f);
    t.position.y = 900;
    ui.handle_pointer(t);
    draw();
    // Another 650 px down would give −450, which is held at 0.
    EXPECT_FLOAT_EQ(list->scroll_offset(), 0.0f);
    t.kind = PointerKind::TouchRelease;
    EXPECT_TRUE(ui.handle_pointer(t));
    // The list took over the capture from the row, so the release does not count as a press.
    EXPECT_TRUE(pressed.empty());

    // A tap that stays put still presses the row under it.
    t = event(PointerKind::TouchPress, 50, 250);
    ui.handle_pointer(t);
    t.kind = PointerKind::TouchRelease;
    ui.handle_pointer(t);
    EXPECT_EQ(pressed, std::vector<int>{1});
}

// The band hugs the text block with its padding, is drawn before the text, and fades with it.
TEST_F(Draw, LabelBackingHugsItsLinesUnderTheText) {
    struct Case {
        engine::TextAlign h, v;
        Rect band;
    };
    // Two lines at 16 px in a 300 x 100 label at (10, 20): the widest is 10 characters (80 px),
    // the block 40 px tall; padding 6 x 2, and 3 % of the line (2.4 px) more at each side for
    // text drawn under a scale.
    const std::vector<Case> cases = {
        {engine::TextAlign::Begin, engine::TextAlign::Begin, {1.6f, 18, 96.8f, 44}},
        {engine::TextAlign::Center, engine::TextAlign::Center, {111.6f, 48, 96.8f, 44}},
        {engine::TextAlign::End, engine::TextAlign::End, {221.6f, 78, 96.8f, 44}},
    };
    auto* label = ui.root().emplace_child<engine::Label>("0123456789\nabc");
    label->set_offsets(10, 20, 310, 120);
    label->set_font_px(16);
    const engine::StyleBox band{{0, 0, 0, 0.8f}, 8.0f, {}, 0.0f};
    label->set_backing(band, {6, 2});
    label->set_opacity(0.5f);
    for (const Case& c : cases) {
        label->set_align(c.h, c.v);
        const engine::DrawList list = draw();
        // The band and one text command for each of the two lines.
        ASSERT_EQ(list.commands.size(), 3u);
        const auto& rect = std::get<UiRectCmd>(list.commands[0].item);
        EXPECT_TRUE(same_rect(rect.rect, c.band));
        EXPECT_TRUE(same_rect(label->backing_rect(), c.band));
        // The band's alpha of 0.8 times the label's opacity of 0.5.
        EXPECT_FLOAT_EQ(rect.fill.a, 0.4f);
        const auto& first = std::get<UiTextCmd>(list.commands[1].item);
        EXPECT_EQ(first.text, "0123456789");
        // The widest line, 80 px long, must lie within the band at both ends.
        EXPECT_GE(first.origin.x, c.band.x);
        EXPECT_LE(first.origin.x + 80.0f, c.band.x + c.band.w);
    }
    // No text, no band.
    label->set_text("");
    EXPECT_TRUE(draw().commands.empty());
}

// The bar shows only while the content is taller than the view; its thumb is as long as the
// view's share of the content and travels from the top to the bottom of the track.
TEST_F(Scroll, BarShowsThatTheListScrollsAndHowFar) {
    ASSERT_TRUE(list->shows_bar());
    const Rect track = list->bar_track_rect();
    EXPECT_LE(track.x + track.w, 300.0f);
    EXPECT_GE(track.x, rows[0]->rect().x + rows[0]->rect().w);  // rows leave it room
    EXPECT_FLOAT_EQ(track.h, 200.0f);
    // The thumb is 80 px long, which leaves 200 − 80 = 120 px of travel. Half of the offset range,
    // 150 of 300, moves it by 60 from the track's top at 100, to 160.
    const struct {
        float offset;
        float thumb_y;
    } cases[] = {{0.0f, 100.0f}, {150.0f, 160.0f}, {300.0f, 220.0f}};
    for (const auto& c : cases) {
        list->set_scroll_offset(c.offset);
        const engine::DrawList drawn = draw();
        const Rect thumb = list->bar_thumb_rect();
        EXPECT_FLOAT_EQ(thumb.h, 200.0f * 200.0f / 500.0f) << c.offset;
        EXPECT_FLOAT_EQ(thumb.y, c.thumb_y) << c.offset;
        bool drawn_thumb = false;
        // Looks for the thumb by its rectangle among all those recorded, so the check does not
        // depend on its place in the drawing order.
        for (const auto& cmd : all_of<UiRectCmd>(drawn)) drawn_thumb |= same_rect(cmd.rect, thumb);
        EXPECT_TRUE(drawn_thumb) << c.offset;
    }
    // Content that fits: no bar, and the rows take the whole width again.
    for (std::size_t i = 2; i < rows.size(); ++i) rows[i]->set_visible(false);
    const engine::DrawList drawn = draw();
    EXPECT_FALSE(list->shows_bar());
    EXPECT_FLOAT_EQ(rows[0]->rect().w, 300.0f);
    // Just the two rows, without track or thumb. The loop left the offset at 300, so both rows
    // being drawn also shows that it came back into range.
    EXPECT_EQ(all_of<UiRectCmd>(drawn).size(), 2u);
}

TEST_F(Draw, ImageViewKeepsTheAspectCentred) {
    auto* view = ui.root().emplace_child<engine::ImageView>();
    view->set_offsets(0, 0, 100, 100);
    // The pixel buffer holds four bytes for each pixel of the given size.
    view->set_image(engine::Image::make(200, 100, std::vector<std::uint8_t>(200 * 100 * 4)));
    auto images = all_of<engine::UiImageCmd>(draw());
    ASSERT_EQ(images.size(), 1u);
    // The width is the limit: 200 x 100 is halved to 100 x 50, and the spare 50 px of height are
    // split above and below.
    EXPECT_TRUE(same_rect(images[0].rect, {0, 25, 100, 50}));
    view->set_image(engine::Image::make(50, 100, std::vector<std::uint8_t>(50 * 100 * 4)));
    // Here the height is the limit, so the spare 50 px go to the left and right.
    EXPECT_TRUE(same_rect(all_of<engine::UiImageCmd>(draw()).at(0).rect, {25, 0, 50, 100}));
    // A null image clears the view, and no command is recorded for it.
    view->set_image(nullptr);
    EXPECT_TRUE(draw().commands.empty());
}

TEST_F(Draw, InspectionListsTheVisibleTreeAndFindsTheTopButton) {
    auto* menu = ui.root().emplace_child<engine::VBox>("Menu");
    menu->set_offsets(0, 0, 400, 0);
    menu->emplace_child<engine::Label>("Gallery", "Title");
    menu->emplace_child<engine::Button>("Close", "first");
    // Sits between the two other Close buttons, so that its visibility decides which one the
    // search finds.
    auto* hidden = menu->emplace_child<engine::Panel>("Hidden");
    hidden->emplace_child<engine::Button>("Close", "in hidden");
    auto* off = menu->emplace_child<engine::Button>("Close", "disabled");
    off->set_disabled(true);
    auto* input = menu->emplace_child<engine::TextInput>("Password");
    input->set_placeholder("Password");
    input->set_secret(true);
    input->set_text("hunter2");
    hidden->set_visible(false);

    const auto nodes = ui.inspect();
    std::vector<std::string> seen;
    for (const auto& n : nodes) {
        seen.push_back(std::string(n.type) + ":" + n.name + ":" + n.text + ":" +
                       (n.disabled ? "off" : "on") + ":" + std::to_string(n.depth));
    }
    // Parents come before their children, with the depth counted from the root at 0. The hidden
    // panel and its button are missing, a disabled button is still listed, and the secret field
    // shows one dot for each of its seven characters.
    const std::vector<std::string> want = {
        "Control:UI::on:0",          "VBox:Menu::on:1",
        "Label:Title:Gallery:on:2",  "Button:first:Close:on:2",
        "Button:disabled:Close:off:2", "TextInput:Password:•••••••:on:2",
    };
    EXPECT_EQ(seen, want);
    EXPECT_EQ(nodes.back().placeholder, "Password");
    EXPECT_TRUE(same_rect(nodes[3].rect, ui.find_button("Close")->screen_rect()));
    // The disabled button is later in the tree and so nearer the top, but it is passed over.
    EXPECT_EQ(ui.find_button("Close")->name(), "first");

    hidden->set_visible(true);
    // Of the enabled buttons with this text, the one latest in the tree wins, since it is drawn on
    // top.
    EXPECT_EQ(ui.find_button("Close")->name(), "in hidden");
    EXPECT_EQ(ui.find_button("Open"), nullptr);
}

}  // namespace
