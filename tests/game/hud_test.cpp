/*
 * Runs the whole interface in a game host with a 540 by 960 view and a fixed text measurer, and
 * checks what the player would read, see and press. The tests set the controller's fields
 * directly, then call its update or layout method, because rectangles and texts are only read
 * after such a refresh. Time moves only through the host's advance, which makes fades and pulses
 * repeatable to the hundredth of a second. The last test builds its own host to look at the state
 * before start-up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "apps/host/game_host.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "tests/support/fixed_measurer.h"

namespace kelbix::testing {
namespace {

using kelbix::testing::FixedMeasurer;

class Hud : public ::testing::Test {
protected:
    Hud() : host(options()) { host.start(); }

    GameHost::Options options() {
        GameHost::Options o;
        o.text = &measurer;
        o.view_size_px = {540.0f, 960.0f};
        return o;
    }

    Main& game() { return host.main(); }
    // The slots' pointers are cast down without a check, here and in the two accessors below. They
    // hold only once start-up has built the interface, and only while it stores exactly these
    // control types.
    engine::Panel& panel(int box) { return *static_cast<engine::Panel*>(game().slots[static_cast<std::size_t>(box)].panel); }
    engine::Label& label(int box) { return *static_cast<engine::Label*>(game().slots[static_cast<std::size_t>(box)].label); }
    engine::Button& unlock(int box) { return *static_cast<engine::Button*>(game().slots[static_cast<std::size_t>(box)].button); }
    // Live hole indicators of a box, in order.
    std::vector<const engine::Panel*> holes(int box) {
        std::vector<const engine::Panel*> out;
        const engine::Control* row = game().slots[static_cast<std::size_t>(box)].hole_row;
        // A hole waiting to be freed is still counted as a child of the row, so it is skipped;
        // otherwise a box refreshed in the same frame would seem to have too many holes.
        for (std::size_t i = 0; i < row->child_count(); ++i)
            if (!row->child(i)->is_queued_for_free()) out.push_back(static_cast<const engine::Panel*>(row->child(i)));
        return out;
    }
    // Whether the interface catches a press at a point given in view pixels.
    bool caught(glm::vec2 p) {
        engine::PointerEvent press{engine::PointerKind::TouchPress, p, {}, engine::MouseButton::None, 0};
        engine::PointerEvent release{engine::PointerKind::TouchRelease, p, {}, engine::MouseButton::None, 0};
        // The hit test works on laid-out rectangles, so a panel shown or hidden just before must
        // be laid out first.
        game()._layout_ui();
        const bool got = host.ui()->handle_pointer(press);
        // The release is sent whatever the press did, so that no touch is left held for the next
        // call. The answer comes from the press alone.
        host.ui()->handle_pointer(release);
        return got;
    }
    glm::vec2 center(const engine::Control& c) { return c.screen_rect().center(); }

    // The host is given the measurer's address, so the measurer is declared first: it is built
    // before the host and outlives it.
    FixedMeasurer measurer;
    GameHost host;
};

TEST_F(Hud, LinesReadTheGameState) {
    game().money = -40;
    game()._update_ui();
    // The minus stands after the dollar sign for negative cash, as in $-40, but before it for the
    // debt, which is written as an amount taken away.
    EXPECT_EQ(game().money_label->text(), "Cash $-40  \u2022  Reward +$115  \u2022  Debt -$0  \u2022  Next $0");
    EXPECT_EQ(game().title_label->text(), "LEVEL 1  \u2022  Moves 0");
    EXPECT_EQ(game().progress_label->text(), game()._progress_text());
    EXPECT_EQ(game().helper_label->text(),
              "Tap exposed screws matching the top boxes. Clear panels to reveal inner layers.");
    EXPECT_EQ(game().message_label->text(), "Level 1 ready. Tap exposed screws matching the top boxes.");
}

TEST_F(Hud, LockedBoxesShowPlusAndTheirPrice) {
    // On level 1 the boxes at index 2 and 3 start locked, while box 0 is open and so has no
    // visible unlock button.
    for (int box : {2, 3}) {
        EXPECT_EQ(label(box).text(), "+");
        EXPECT_EQ(label(box).font_px(), Main::LOCKED_FONT_PX);
        EXPECT_TRUE(unlock(box).visible());
        EXPECT_EQ(unlock(box).text(), box == 2 ? "Unlock -$100" : "Unlock -$200");
        EXPECT_EQ(panel(box).style().fill, glm::vec4(0.09f, 0.1f, 0.12f, 0.93f));
        const auto h = holes(box);
        // A locked box still has its holes, drawn in a dimmer colour than the free holes of an
        // open box.
        ASSERT_EQ(h.size(), 3u);
        for (const auto* hole : h) EXPECT_EQ(hole->style().fill, glm::vec4(0.3f, 0.33f, 0.36f, 0.85f));
    }
    EXPECT_FALSE(unlock(0).visible());
}

TEST_F(Hud, OpenBoxLooks) {
    struct Case {
        std::string color;
        glm::vec4 text;
        std::string shown;
    };
    // Light box colours need dark text to stay readable, so Yellow and White expect the dark one,
    // while Pink and the empty box keep white.
    const glm::vec4 white(1.0f);
    const glm::vec4 dark(0.08f, 0.08f, 0.1f, 1.0f);
    for (const Case& c : {Case{"Yellow", dark, "Yellow"}, Case{"White", dark, "White"}, Case{"Pink", white, "Pink"},
                          Case{"", white, "EMPTY"}}) {
        auto& slot = game().slots[0];
        slot.color_name = c.color;
        slot.color_value = c.color.empty() ? Main::EMPTY_BOX_COLOR : game()._color_def_by_name(c.color).color;
        // An empty box takes its capacity from the level. The coloured cases use 4 holes with 1
        // filled, so that both hole looks appear in one row.
        slot.capacity = c.color.empty() ? game()._capacity_for_level() : 4;
        slot.filled = c.color.empty() ? 0 : 1;
        game()._update_slot_ui(slot);
        EXPECT_EQ(label(0).text(), c.shown);
        EXPECT_EQ(label(0).font_px(), Main::NORMAL_FONT_PX);
        const auto h = holes(0);
        // The same box is refreshed for each case, so this also checks that its holes are replaced
        // and not added to. The assertion is fatal because the loop below reads by position.
        ASSERT_EQ(static_cast<int>(h.size()), slot.capacity) << c.shown;
        const glm::vec4 light(0.92f, 0.96f, 1.0f, 0.88f);
        for (std::size_t i = 0; i < h.size(); ++i) {
            if (static_cast<int>(i) < slot.filled) {
                // Holes fill from the front: with 1 of 4 filled, hole 0 takes the box colour
                // darkened by 0.8 and a white border, and holes 1 to 3 stay light.
                EXPECT_EQ(h[i]->style().fill, glm::vec4(Main::_darker_color(slot.color_value, 0.8)));
                EXPECT_EQ(h[i]->style().border, white);
            } else {
                EXPECT_EQ(h[i]->style().fill, light);
            }
            EXPECT_FLOAT_EQ(h[i]->style().radius, 9.0f);
        }
        // The panel takes the box colour but not its alpha, which is replaced by 0.92.
        glm::vec4 fill(slot.color_value);
        fill.a = 0.92f;
        EXPECT_EQ(panel(0).style().fill, fill);
        EXPECT_FLOAT_EQ(panel(0).style().border_width, 4.0f);
    }
}

TEST_F(Hud, WhatCatchesThePointerAndWhatLetsItThrough) {
    game()._layout_ui();
    const engine::Control& bottom = *game().bottom_row;
    const engine::Rect b0 = bottom.child(0)->screen_rect();
    // A point 4 pixels right of the first button, at half its height. It tests the spacing between
    // two buttons, so it needs a spacing wider than 4 pixels.
    const glm::vec2 gap{b0.x + b0.w + 4.0f, b0.y + b0.h * 0.5f};
    struct Case {
        const char* what;
        glm::vec2 at;
        bool caught;
    };
    const std::vector<Case> hidden_panel = {
        {"an open box panel", center(panel(0)), false},
        {"the title line", center(*game().title_label), false},
        {"the message line", center(*game().message_label), false},
        {"a gap of the bottom bar", gap, false},
        {"a bottom button", center(*bottom.child(3)), true},
        {"an unlock button", center(unlock(2)), true},
        {"where the hidden completion panel lies", center(*game().complete_panel), false},
    };
    for (const Case& c : hidden_panel) EXPECT_EQ(caught(c.at), c.caught) << c.what;
    // The centre of this panel let the press through in the last row of the table, so visibility
    // alone makes the difference.
    game()._set_complete_panel_visible(true);
    game()._layout_ui();
    EXPECT_TRUE(caught(center(*game().complete_panel)));
    EXPECT_TRUE(caught(center(*game().complete_label)));  // the panel under the label catches it
    EXPECT_TRUE(caught(center(*bottom.child(0))));         // the bottom bar stays usable
}

// A long settlement text makes the panel taller; the rest of the HUD stays where it was.
TEST_F(Hud, CompletionPanelGrowsWithoutMovingTheHud) {
    game()._layout_ui();
    const engine::Rect bottom_before = game().bottom_row->screen_rect();
    // Eight lines of text, enough to push the panel past the 320 pixels of height checked below.
    game()._set_complete_panel_text("Level cleared!\nReward: +$115\nDebt paid: -$0\nNext level debt: $0\nCash: $115"
                                    "\nand\nthree\nmore lines");
    game()._set_complete_panel_visible(true);
    game()._layout_ui();
    const engine::Rect panel = game().complete_panel->screen_rect();
    const engine::Rect bottom = game().bottom_row->screen_rect();
    EXPECT_FLOAT_EQ(bottom.y, bottom_before.y);
    EXPECT_LE(bottom.y + bottom.h, 960.0f);
    EXPECT_GT(panel.h, 320.0f);
    EXPECT_NEAR(panel.y + panel.h * 0.5f, 480.0f, 1.0f);  // still centred
    // The panel spans ten twelfths of the view's width, which is 450 of 540 pixels. Only its
    // height follows the text.
    EXPECT_NEAR(panel.w, 540.0f * 10.0f / 12.0f, 1.0f);
}

TEST_F(Hud, ButtonsCallTheirHandlers) {
    // Buttons are found by their shown text, so these strings must match the interface exactly.
    // The layout is run before each click because the click before it may have changed the level
    // or the visible panels.
    auto click = [&](const std::string& text) {
        game()._layout_ui();
        engine::Button* b = host.ui()->find_button(text);
        // A fatal assertion returns from the lambda only, so the test goes on to the expectation
        // after the click and that one fails too.
        ASSERT_NE(b, nullptr) << text;
        const glm::vec2 p = center(*b);
        host.pointer({engine::PointerKind::MouseButtonPress, p, {}, engine::MouseButton::Left, 0});
        host.pointer({engine::PointerKind::MouseButtonRelease, p, {}, engine::MouseButton::Left, 0});
    };
    click("Next \u203a");
    EXPECT_EQ(game().current_level, 2);
    click("\u2039 Prev");
    EXPECT_EQ(game().current_level, 1);
    click("Unlock -$100");
    EXPECT_TRUE(game().slots[2].unlocked);
    EXPECT_EQ(game().message_label->text(), "Box 3 unlocked. +$100 debt.");
    // Redo restarts the level, which locks the box bought a moment ago.
    click("\u21bb Redo");
    EXPECT_FALSE(game().slots[2].unlocked);
    // The completion panel is shown by hand, without clearing a level, so that its button can be
    // pressed. Going to the next level has to hide it again.
    game()._set_complete_panel_visible(true);
    click("Next Level");
    EXPECT_EQ(game().current_level, 2);
    EXPECT_FALSE(game().complete_panel->visible());
}

// A notice held 1.8 s, then 1.0 s later one held 2.0 s: the first one's fade-out
// (1.86 s to 2.12 s) takes the second notice away early.
TEST_F(Hud, OverlappingNoticesFadeTogether) {
    host.advance(3.0);  // let the level-start notice go
    auto& line = *game().message_label;
    EXPECT_FLOAT_EQ(line.opacity(), 0.0f);
    game()._show_message("first", 1.8);
    host.advance(0.5);
    EXPECT_FLOAT_EQ(line.opacity(), 1.0f);
    host.advance(0.5);
    game()._show_message("second", 2.0);
    EXPECT_EQ(line.text(), "second");
    host.advance(0.5);
    EXPECT_FLOAT_EQ(line.opacity(), 1.0f);
    // The fade lasts 0.26 s, so at 1.99 s it has run (1.99 - 1.86) / 0.26 = 0.5 of its way. The
    // wide limits below leave room for the shape of the curve.
    host.advance(0.49);  // t = 1.99: half-way down
    EXPECT_GT(line.opacity(), 0.3f);
    EXPECT_LT(line.opacity(), 0.7f);
    host.advance(0.14);  // t = 2.13
    EXPECT_FLOAT_EQ(line.opacity(), 0.0f);
    EXPECT_EQ(line.text(), "second");  // the text is never cleared
    // This reaches t = 3.63. By the first notice's timing the second one's own fade-out runs from
    // 3.06 to 3.32, so it is over as well and has not brought the line back.
    host.advance(1.5);
    EXPECT_FLOAT_EQ(line.opacity(), 0.0f);
}

TEST_F(Hud, BoxPulseScalesAboutTheTopLeft) {
    auto& slot = game().slots[0];
    game()._pulse_slot(slot);
    // The pulse reaches its peak of 1.06 after 0.08 s and is back at 1 by 0.18 s. A pivot of zero
    // keeps the top left corner in place while the box grows.
    host.advance(0.08);
    EXPECT_NEAR(panel(0).scale().x, 1.06f, 1e-4f);
    EXPECT_EQ(panel(0).pivot(), glm::vec2(0.0f));
    host.advance(0.1);
    EXPECT_NEAR(panel(0).scale().x, 1.0f, 1e-4f);
}

// Expects sRGB channels from 0 to 1 and makes them linear before weighting, since contrast is
// defined on linear light. Black gives 0 and white gives 1, so the ratio used below runs from 1 to
// (1 + 0.05) / 0.05 = 21.
double relative_luminance(glm::vec3 c) {
    auto lin = [](float s) { return s <= 0.04045f ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// Each line's text against its band laid over the worst picture behind it, black or white: the
// band's own alpha decides what of the picture still comes through.
TEST_F(Hud, EveryLineReadsOverABlackAndAWhitePicture) {
    game()._show_message("notice", 1.0);
    const std::vector<std::pair<const char*, const engine::Label*>> lines = {
        {"title", game().title_label},       {"money", game().money_label},
        {"progress", game().progress_label}, {"hint", game().helper_label},
        {"message", game().message_label},
    };
    for (const auto& [what, label] : lines) {
        const engine::StyleBox& band = label->backing();
        const glm::vec3 text(label->font_color());
        for (float behind : {0.0f, 1.0f}) {
            // Ordinary blending of the band over the picture: a black band with alpha 0.75 over
            // white would leave 0.25 in each channel.
            const glm::vec3 seen = glm::vec3(band.fill) * band.fill.a + glm::vec3(behind) * (1.0f - band.fill.a);
            const double a = relative_luminance(text);
            const double b = relative_luminance(seen);
            // The lighter of the two goes on top of the fraction, so the check works for light
            // text on a dark band and the other way round.
            EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 4.5) << what << " over " << behind;
        }
    }
}

// On a wide view the box row, the bottom bar, the completion panel and the message line keep
// their portrait widths, centred; the lines stay within the view.
TEST_F(Hud, WideViewKeepsThePortraitProportionsCentred) {
    game()._set_complete_panel_visible(true);
    auto widths = [&] {
        game()._layout_ui();
        return std::vector<engine::Rect>{panel(0).rect(), game().box_row->rect(), game().bottom_row->rect(),
                                         game().bottom_row->child(0)->rect(), game().complete_panel->rect(),
                                         game().message_label->rect()};
    };
    const std::vector<engine::Rect> portrait = widths();
    for (glm::vec2 view : {glm::vec2{1920.0f, 1080.0f}, glm::vec2{2400.0f, 1080.0f}, glm::vec2{1080.0f, 2340.0f}}) {
        host.resize(view);
        const std::vector<engine::Rect> now = widths();
        // The rectangles compared here are in layout units, so the view's pixel width is divided
        // by the interface scale before its middle is taken.
        const float layout_width = view.x / game()._ui_scale();
        for (std::size_t i = 0; i < now.size(); ++i) {
            EXPECT_FLOAT_EQ(now[i].w, portrait[i].w) << i << " at " << view.x;
            EXPECT_FLOAT_EQ(now[i].h, portrait[i].h) << i << " at " << view.x;
        }
        // The rows, the completion panel and the message line are centred themselves. Entries 0
        // and 3 are a single box and a single button, which sit off the middle inside their rows,
        // so only their sizes are compared.
        for (std::size_t i : {1u, 2u, 4u, 5u})
            EXPECT_NEAR(now[i].x + now[i].w * 0.5f, layout_width * 0.5f, 0.5f) << i << " at " << view.x;
    }
}

// The message line is drawn after every screen, so a notice raised under one is seen, and it
// moves up clear of the screen's Close button, also when the screen opens while it shows.
class HudNotice : public Hud, public ::testing::WithParamInterface<bool> {};

TEST_P(HudNotice, IsDrawnOverTheOpenScreen) {
    // True raises the notice before the screen opens, false after it. Both orders must end in the
    // same picture.
    const bool notice_first = GetParam();
    if (notice_first) game()._show_message("Keep at least one pack active.", 1.8);
    game()._on_packs_pressed();
    if (!notice_first) game()._show_message("Keep at least one pack active.", 1.8);
    host.advance(0.1);
    engine::DrawList list;
    game()._layout_ui();
    host.ui()->draw(list);
    // Commands are painted in list order, so a higher index lies on top. The menu is found by the
    // first rectangle that starts at its top edge, the notice by its text.
    int menu_at = -1;
    int notice_at = -1;
    for (std::size_t i = 0; i < list.commands.size(); ++i) {
        if (const auto* r = std::get_if<engine::UiRectCmd>(&list.commands[i].item);
            r && menu_at < 0 && r->rect.y == game().content_menu_panel->screen_rect().y)
            menu_at = static_cast<int>(i);
        if (const auto* t = std::get_if<engine::UiTextCmd>(&list.commands[i].item);
            t && t->text == "Keep at least one pack active.")
            notice_at = static_cast<int>(i);
    }
    // The menu must have been found, or the next comparison would mean nothing. A notice that was
    // not drawn stays at -1 and fails there by itself.
    ASSERT_GE(menu_at, 0);
    EXPECT_GT(notice_at, menu_at);
    const engine::Button* close = host.ui()->find_button("Close");
    ASSERT_NE(close, nullptr);
    const engine::Rect line = game().message_label->screen_rect();
    EXPECT_LE(line.y + line.h, close->screen_rect().y);
    EXPECT_GE(line.y, game().content_menu_panel->screen_rect().y);

    // Closed again, the line returns between the board and the bottom bar.
    game()._close_content_menu();
    // The line's place is chosen during layout, so closing the screen shows its effect only after
    // another pass.
    game()._layout_ui();
    const engine::Rect low = game().message_label->screen_rect();
    EXPECT_GT(low.y, line.y);
    EXPECT_LE(low.y + low.h, game().bottom_row->screen_rect().y);
}

INSTANTIATE_TEST_SUITE_P(RaisedBeforeOrAfterTheScreenOpens, HudNotice, ::testing::Bool());

TEST(HudWithoutInterface, MessagesBeforeTheInterfaceDoNothing) {
    FixedMeasurer m;
    GameHost::Options o;
    o.text = &m;
    GameHost host(o);
    host.main()._show_message("early", 1.0);  // before start-up built the interface
    EXPECT_EQ(host.main().message_label, nullptr);
    // Without a label there is nothing to fade, so no tween may be left running that would later
    // act on the notice shown at start-up.
    EXPECT_EQ(host.tweens().running_count(), 0u);
    host.start();
    EXPECT_EQ(host.main().message_label->text(), "Level 1 ready. Tap exposed screws matching the top boxes.");
}

}  // namespace
}  // namespace kelbix::testing
