/*
 * Checks the box, capacity, refill and tap rules by calling the controller's own steps directly
 * and reading its fields straight afterwards. A test typically lays out a board as panels, where
 * the first number is the covering panel (-1 for none) and the list gives screw colours, then
 * forces the two open boxes and taps by screw id. Screw ids run through the lists in the order
 * written, so the first colour of panel 1 follows the last of panel 0. A tap books the screw,
 * refills a full box and drops emptied panels within the one call, so results can be read at once.
 */
#include "tests/game/game_fixture.h"

namespace kelbix::testing {
namespace {

class BoxRules : public RulesTest {
protected:
    // Level 1 gives the four slots and the level capacity of 3 that the hand-built boards below
    // rely on.
    void SetUp() override { game._start_level(1, true); }
};

TEST_F(BoxRules, LevelStartGivesTheOpenBoxesDifferentExposedColours) {
    // Visits 1, 4, 7 and so on up to 199, which is 67 levels.
    for (int level = 1; level <= 200; level += 3) {
        game._start_level(level, true);
        // Has to be an ASSERT: the indexing below would run past the end of a shorter list.
        ASSERT_EQ(game.slots.size(), 4u);
        const auto& s = game.slots;
        EXPECT_TRUE(s[0].unlocked && s[1].unlocked && !s[2].unlocked && !s[3].unlocked);
        EXPECT_EQ(s[2].penalty, 100);
        EXPECT_EQ(s[3].penalty, 200);
        EXPECT_EQ(s[2].color_name, "");
        // With a single exposed colour both boxes may hold it, so a difference can be demanded
        // only from two colours upwards.
        if (game._remaining_visible_colors().size() >= 2) {
            EXPECT_NE(s[0].color_name, s[1].color_name);
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(s[static_cast<std::size_t>(i)].color_name.empty());
            EXPECT_GE(s[static_cast<std::size_t>(i)].capacity, 1);
            EXPECT_LE(s[static_cast<std::size_t>(i)].capacity, game._capacity_for_level());
        }
    }
}

TEST_F(BoxRules, OneExposedColourGoesToBothBoxesAndBoxZeroWins) {
    build_board({{-1, {"Blue", "Blue"}}, {0, {"Red"}}});
    // Drops the colours that the level start in SetUp handed out, so the assignment below begins
    // with no active colour.
    for (auto& slot : game.slots) slot.color_name = "";
    game._assign_initial_boxes();
    EXPECT_EQ(game.slots[0].color_name, "Blue");
    EXPECT_EQ(game.slots[1].color_name, "Blue");
    // Both open boxes match Blue, and the lower index is the one returned.
    EXPECT_EQ(game._find_matching_slot("Blue"), 0);
}

TEST_F(BoxRules, CapacityFollowsTheScrewsThatAreLeft) {
    // Panel 0 exposed: Red x5, Pink x1. Panel 1 covered: Blue x2.
    build_board({{-1, {"Red", "Red", "Red", "Red", "Red", "Pink"}}, {0, {"Blue", "Blue"}}});
    EXPECT_EQ(game._capacity_for_color("Red"), 3);   // limited by the level capacity
    EXPECT_EQ(game._capacity_for_color("Pink"), 1);  // one exposed screw left
    EXPECT_EQ(game._capacity_for_color("Blue"), 2);  // none exposed: counted among all
    EXPECT_EQ(game._capacity_for_color("Teal"), 1);  // none at all still gives 1

    struct Case {
        int level, capacity;
    };
    // Pairs such as 15/16 and 59/60 sit on either side of a step, so a limit moved by one level
    // shows up here.
    for (const Case c : {Case{1, 3}, Case{15, 3}, Case{16, 4}, Case{59, 4}, Case{60, 5}, Case{200, 5}}) {
        // Setting the number is enough, because the capacity is worked out from current_level
        // without starting the level.
        game.current_level = c.level;
        EXPECT_EQ(game._capacity_for_level(), c.capacity) << c.level;
    }
}

TEST_F(BoxRules, ColourCountsKeepFirstMetOrder) {
    // Panel 2 has no cover, so its Pink is visible although it is listed after the covered panel
    // 1. Red counts 1 among the visible screws and 2 among all.
    build_board({{-1, {"Blue", "Red", "Blue"}}, {0, {"Green", "Red"}}, {-1, {"Pink"}}});
    EXPECT_EQ(game._remaining_visible_colors(), (ColorCounts{{"Blue", 2}, {"Red", 1}, {"Pink", 1}}));
    EXPECT_EQ(game._remaining_all_colors(),
              (ColorCounts{{"Blue", 2}, {"Red", 2}, {"Green", 1}, {"Pink", 1}}));
    // With the first Blue gone, Red is the first colour met, so it moves to the front although one
    // Blue is still exposed.
    game.screws[0].removed = true;
    EXPECT_EQ(game._remaining_visible_colors().front(), (std::pair<std::string, int>{"Red", 1}));
    // An unknown name falls back to the definition of Red instead of failing.
    EXPECT_EQ(game._color_def_by_name("Nope").name, "Red");
}

// The refill is chosen before the emptied panel falls: its capacity counts all remaining Blue
// screws (3), not the two that the fall is about to expose.
TEST_F(BoxRules, FullBoxRefillsBeforeThePanelsBehindAreExposed) {
    build_board({{-1, {"Red"}}, {0, {"Blue", "Blue"}}, {1, {"Blue"}}});
    // Capacity 1 makes the single Red tap fill the box and trigger the refill.
    set_box(0, true, "Red", 1);
    set_box(1, true, "Pink", 3);
    game._attempt_remove_screw(0);
    EXPECT_FALSE(game.busy);
    EXPECT_EQ(game.moves, 1);
    // No screw is exposed at this point and Pink is active in box 1, so the refill turns to the
    // covered screws and takes Blue.
    EXPECT_EQ(game.slots[0].color_name, "Blue");
    EXPECT_EQ(game.slots[0].capacity, 3);
    EXPECT_EQ(game.slots[0].filled, 0);
    EXPECT_TRUE(game.parts[0].removed);
    EXPECT_FALSE(game.parts[0].visible_now);
    EXPECT_TRUE(game.parts[1].visible_now);
    EXPECT_FALSE(game.parts[2].visible_now);
}

TEST_F(BoxRules, LastExposedScrewWithAllColoursActiveEmptiesTheBox) {
    build_board({{-1, {"Red"}}, {0, {"Pink"}}, {1, {"Red"}}});
    set_box(0, true, "Red", 1);
    set_box(1, true, "Pink", 3);
    game._attempt_remove_screw(0);
    // Covered colours: Pink (active in box 1) and Red (box 0's own old colour): none is free.
    EXPECT_EQ(game.slots[0].color_name, "");
    EXPECT_EQ(game.slots[0].color_value, Main::EMPTY_BOX_COLOR);
    // With no colour to count screws for, the box falls back to the level capacity.
    EXPECT_EQ(game.slots[0].capacity, game._capacity_for_level());
    EXPECT_TRUE(game.parts[1].visible_now);   // exposed afterwards in the same move
    EXPECT_FALSE(game.parts[2].visible_now);  // grandchildren stay covered
    EXPECT_EQ(game._find_matching_slot(""), -1);  // an empty box never matches
    // The emptied box stays empty: a Red screw later finds no box.
    game._attempt_remove_screw(1);  // Pink into box 1
    // Taking the only Pink dropped panel 1 and exposed this Red, so the tap is charged 10 as a
    // wrong colour and not turned away as covered.
    game._attempt_remove_screw(2);
    EXPECT_EQ(game.wrong_tap_penalty_total, 10);
    EXPECT_FALSE(game.screws[2].removed);
}

TEST_F(BoxRules, RefillPrefersAnExposedColourNoOpenBoxHas) {
    // After the tap one Blue and one Red are exposed. Red is still box 0's old colour, so Blue is
    // taken, with capacity 1 for its one exposed screw.
    build_board({{-1, {"Red", "Blue"}}, {-1, {"Red"}}});
    set_box(0, true, "Red", 1);
    set_box(1, true, "Pink", 3);
    game._attempt_remove_screw(0);
    EXPECT_EQ(game.slots[0].color_name, "Blue");
    EXPECT_EQ(game.slots[0].capacity, 1);
}

TEST_F(BoxRules, UnlockOpensWithAColourOrEmptyAndItsPenaltyCounts) {
    build_board({{-1, {"Red", "Blue"}}, {0, {"Pink"}}});
    set_box(0, true, "Red", 3);
    set_box(1, true, "Pink", 3);
    game._on_unlock_slot(2);
    EXPECT_TRUE(game.slots[2].unlocked);
    EXPECT_EQ(game.slots[2].color_name, "Blue");
    // Messages number boxes from 1, so slot index 2 is shown as box 3.
    EXPECT_EQ(game.last_message, "Box 3 unlocked. +$100 debt.");
    EXPECT_EQ(game.last_message_seconds, 1.9);
    EXPECT_EQ(game._current_penalty(), 100);

    // No exposed screw left and every covered colour active: box 4 opens empty.
    game.screws[0].removed = true;
    game.screws[1].removed = true;
    game._on_unlock_slot(3);
    EXPECT_TRUE(game.slots[3].unlocked);
    EXPECT_EQ(game.slots[3].color_name, "");
    EXPECT_EQ(game.last_message, "Box 4 unlocked. +$200 debt.");
    // Unlock penalties add up: 100 for slot 2 and 200 for slot 3.
    EXPECT_EQ(game._current_penalty(), 300);
}

TEST_F(BoxRules, UnlockIsIgnoredSilentlyWhenItCannotApply) {
    const std::string before = game.last_message;
    game._on_unlock_slot(-1);
    game._on_unlock_slot(4);
    game._on_unlock_slot(0);  // already open
    game.busy = true;
    // Slot 2 could be unlocked otherwise, so busy alone must stop it. The flag is cleared before
    // the next call so that level_complete is tested by itself.
    game._on_unlock_slot(2);
    game.busy = false;
    game.level_complete = true;
    game._on_unlock_slot(3);
    EXPECT_FALSE(game.slots[2].unlocked);
    EXPECT_FALSE(game.slots[3].unlocked);
    EXPECT_EQ(game.last_message, before);
}

TEST_F(BoxRules, TapsThatAreRefused) {
    build_board({{-1, {"Red", "Teal"}}, {0, {"Red"}}});
    set_box(0, true, "Red", 3);
    set_box(1, true, "Pink", 3);

    // Id 2 is the Red on panel 1, after Red 0 and Teal 1 on panel 0.
    game._attempt_remove_screw(2);  // covered: told, costs nothing
    EXPECT_EQ(game.last_message, "That screw is still covered by an outer panel.");
    EXPECT_EQ(game.last_message_seconds, 1.1);
    EXPECT_EQ(game.wrong_tap_penalty_total, 0);

    for (int i = 1; i <= 2; ++i) {  // wrong colour: 10 each time, not a move
        game._attempt_remove_screw(1);
        EXPECT_EQ(game.wrong_tap_penalty_total, 10 * i);
    }
    EXPECT_EQ(game.last_message, "No open drawer for Teal. -$10 penalty.");
    EXPECT_EQ(game.last_message_seconds, 1.35);
    EXPECT_EQ(game.moves, 0);
    EXPECT_FALSE(game.screws[1].removed);

    // Emptied so that the check after the ignored taps shows that none of them wrote a message.
    game.last_message.clear();
    game.busy = true;  // during a move: silently ignored
    game._attempt_remove_screw(0);
    game._attempt_remove_screw(1);
    game.busy = false;
    // With three screws, 3 is the first id past the end.
    for (int id : {-1, 3, 1000}) game._attempt_remove_screw(id);
    EXPECT_EQ(game.moves, 0);
    EXPECT_EQ(game.wrong_tap_penalty_total, 20);
    EXPECT_TRUE(game.last_message.empty());

    game._attempt_remove_screw(0);
    EXPECT_EQ(game.moves, 1);
    game._attempt_remove_screw(0);  // already removed
    EXPECT_EQ(game.moves, 1);
}

TEST_F(BoxRules, LostMoveOnlyClearsBusy) {
    game.busy = true;
    const auto slots_before = game.slots[0].filled;
    // The id is one past the last screw, so there is nothing to book. Busy must still be released,
    // since taps are ignored while it is set.
    game._finish_screw_to_slot(static_cast<int>(game.screws.size()), 0);
    EXPECT_FALSE(game.busy);
    EXPECT_EQ(game.slots[0].filled, slots_before);
}

TEST_F(BoxRules, ProgressTextCountsRemainingAndExposed) {
    build_board({{-1, {"Red", "Blue"}}, {0, {"Pink"}}});
    EXPECT_EQ(game._progress_text(), "Screws left: 3/3  \u2022  Exposed: 2");
    // The total stays 3 while both the remaining and the exposed count drop by one.
    game.screws[0].removed = true;
    EXPECT_EQ(game._progress_text(), "Screws left: 2/3  \u2022  Exposed: 1");
}

TEST_F(BoxRules, LastScrewIsBookedBeforeTheLevelSettles) {
    // One tap takes the last screw, fills box 0, drops the panel and completes the level, so the
    // checks below see the state after all four steps.
    build_board({{-1, {"Red"}}});
    set_box(0, true, "Red", 1);
    set_box(1, true, "Pink", 3);
    game._attempt_remove_screw(0);
    EXPECT_TRUE(game.parts[0].removed);
    EXPECT_EQ(game.slots[0].color_name, "");  // full, nothing left to take
    EXPECT_TRUE(game.level_complete);
    EXPECT_EQ(game.money, 115);
}

}  // namespace
}  // namespace kelbix::testing
