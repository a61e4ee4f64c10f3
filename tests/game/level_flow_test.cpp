/*
 * Plays the game's rules through from level start to payout and checks the money, the list of
 * cleared levels, navigation and late events. The sum due is the old debt plus wrong taps plus
 * opened boxes. Completing a level adds the reward minus that sum to cash and carries half of the
 * sum over as the new debt, so charges have to be set up after the level starts and before it
 * completes. EconomyManager keeps its own ledger and is held to the same arithmetic at the end.
 */
#include <climits>

#include "apps/survey/simple_player.h"
#include "game/core/economy_manager.h"
#include "tests/game/game_fixture.h"

namespace kelbix::testing {
namespace {

class LevelFlow : public RulesTest {};

TEST_F(LevelFlow, FreshGameClearsLevelOneForItsReward) {
    EXPECT_EQ(game.current_level, 1);
    EXPECT_EQ(game.money, 0);
    EXPECT_EQ(game.debt_balance, 0);
    EXPECT_EQ(game.last_message, "Level 1 ready. Tap exposed screws matching the top boxes.");
    EXPECT_EQ(game.last_message_seconds, 1.8);
    const PlayResult r = play_simple(game);
    ASSERT_TRUE(r.cleared);
    // The sums below need a level won without buying a box, since a bought one would add its fee
    // to the debt.
    ASSERT_EQ(r.boxes_opened, 0);
    EXPECT_EQ(game.moves, static_cast<int>(game.screws.size()));
    EXPECT_EQ(game.money, 115);
    EXPECT_EQ(game.debt_balance, 0);
    EXPECT_EQ(game.completed_level_ids, (std::vector<LevelEntry>{1}));
    EXPECT_TRUE(game.complete_shown);
    EXPECT_EQ(game.complete_text,
              "Level cleared!\nReward: +$115\nDebt paid: -$0\nNext level debt: $0\nCash: $115");
    EXPECT_EQ(game.last_message, "Reward added, full debt paid, half rolls forward.");
    EXPECT_EQ(game.last_message_seconds, 2.0);
    EXPECT_EQ(game.current_level, 1);  // the board stays on the cleared level
}

TEST_F(LevelFlow, WorkedExampleSettlesDebtAndCarriesHalf) {
    game._start_level(10);
    game.debt_balance = 30;
    int wrong = 0;
    while (wrong < 2) {
        const int id = wrong_screw();
        if (id < 0) break;
        game._attempt_remove_screw(id);
        ++wrong;
    }
    game.wrong_tap_penalty_total = 20;  // same charge even if this level had no wrong colour exposed
    // Opening this box costs 100, so 30 + 20 + 100 = 150 is due. Completing leaves 160 - 150 = 10
    // in cash and carries 150 / 2 = 75 forward.
    game._on_unlock_slot(2);
    ASSERT_EQ(game.base_reward, 160);
    EXPECT_EQ(game._current_penalty(), 150);
    EXPECT_EQ(game._next_level_debt_preview(), 75);
    game._complete_level();
    EXPECT_EQ(game.money, 10);
    EXPECT_EQ(game.debt_balance, 75);
    EXPECT_EQ(game.wrong_tap_penalty_total, 0);
    EXPECT_EQ(game.complete_text,
              "Level cleared!\nReward: +$160\nDebt paid: -$150\nNext level debt: $75\nCash: $10");
    // The HUD figures are worked out again: box 3 still open on the cleared board.
    EXPECT_EQ(game._current_penalty(), 175);
}

TEST_F(LevelFlow, HalfTheDebtRoundsDown) {
    struct Case {
        int due, next;
    };
    // Halving rounds towards minus infinity, not towards zero: 151 gives 75, but -3 gives -2 where
    // plain int division would give -1.
    for (const Case c : {Case{150, 75}, Case{151, 75}, Case{1, 0}, Case{3, 1}, Case{0, 0}, Case{-3, -2}}) {
        // The first pass puts level 5 on the cleared list; without the second argument, later
        // passes would open it as already cleared.
        game._start_level(5, true);
        game.money = 0;
        game.debt_balance = c.due;
        game._complete_level();
        EXPECT_EQ(game.debt_balance, c.next) << c.due;
        EXPECT_EQ(game.money, 135 - c.due) << c.due;  // cash may go negative
    }
}

// A loaded file may hold any whole number: clearing a level stops at the ends of the range.
TEST_F(LevelFlow, BalancesAtTheEndsOfTheRangeSaturate) {
    // In the fourth row the debt of INT_MAX plus 20 stays at INT_MAX, and 0 + 135 - INT_MAX is
    // INT_MIN + 136, which still fits. In the last row 1 + INT_MAX is capped before it is halved.
    struct Case {
        int money, debt, wrong_taps, money_after, debt_after;
    } const cases[] = {
        {INT_MAX, 0, 0, INT_MAX, 0},
        {INT_MAX - 10, 0, 0, INT_MAX, 0},
        {INT_MIN, INT_MAX, 0, INT_MIN, INT_MAX / 2},
        {0, INT_MAX, 20, INT_MIN + 135 + 1, INT_MAX / 2},
        {0, INT_MIN, 0, INT_MAX, INT_MIN / 2},
        {INT_MIN, 1, INT_MAX, INT_MIN, INT_MAX / 2},
    };
    for (const Case& c : cases) {
        game._start_level(5, true);
        game.money = c.money;
        game.debt_balance = c.debt;
        game.wrong_tap_penalty_total = c.wrong_taps;
        game._complete_level();
        EXPECT_EQ(game.money, c.money_after) << c.money << " " << c.debt;
        EXPECT_EQ(game.debt_balance, c.debt_after) << c.money << " " << c.debt;
    }
}

TEST_F(LevelFlow, ClearedLevelShowsAsClearedAndRedoReplaysIt) {
    ASSERT_TRUE(play_simple(game).cleared);
    game.money = 70;
    // Coming back to level 1 finds it on the cleared list, so it opens in its finished state and
    // pays no second reward.
    game._on_level_up();
    game._on_level_down();
    EXPECT_EQ(game.current_level, 1);
    EXPECT_TRUE(game.level_complete);
    EXPECT_FALSE(game.busy);
    for (const auto& p : game.parts) EXPECT_TRUE(p.removed);
    for (const auto& s : game.screws) EXPECT_TRUE(s.removed);
    EXPECT_EQ(game.complete_text, "Level 1 already cleared.\nUse Restart to replay it.\nCash: $70");
    EXPECT_EQ(game.last_message, "Completed level. Press Restart to redo it.");
    EXPECT_EQ(game._progress_text(),
              "Screws left: 0/" + std::to_string(game.screws.size()) + "  \u2022  Exposed: 0");
    EXPECT_FALSE(game.slots[0].color_name.empty());  // boxes keep their level-start colours
    game._attempt_remove_screw(0);
    game._on_unlock_slot(2);
    EXPECT_EQ(game.moves, 0);
    EXPECT_FALSE(game.slots[2].unlocked);
    EXPECT_EQ(game.money, 70);

    // A replay after Restart pays the full 115 again, but the list keeps a single entry for the
    // level.
    game._on_restart();
    EXPECT_FALSE(game.level_complete);
    EXPECT_FALSE(game.complete_shown);
    ASSERT_TRUE(play_simple(game).cleared);
    EXPECT_EQ(game.money, 70 + 115);
    EXPECT_EQ(game.completed_level_ids, (std::vector<LevelEntry>{1}));
}

TEST_F(LevelFlow, ClearedLevelsReadBackAsTextsCount) {
    // An entry may be a number or a text. Marking 12 adds nothing because "12" already counts,
    // while 4 is appended; the old entries keep their type and place.
    game.completed_level_ids = {std::string("12"), 3};
    EXPECT_TRUE(game._is_level_completed(12));
    EXPECT_TRUE(game._is_level_completed(3));
    EXPECT_FALSE(game._is_level_completed(1));
    game._mark_level_completed(12);
    game._mark_level_completed(4);
    EXPECT_EQ(game.completed_level_ids, (std::vector<LevelEntry>{std::string("12"), 3, 4}));
    game._start_level(12);
    EXPECT_TRUE(game.level_complete);
}

TEST_F(LevelFlow, NavigationClampsAtBothEnds) {
    struct Case {
        int from;
        void (Main::*handler)();
        int to;
    };
    // Levels run from 1 to 200, and a step past either end stays on the same level.
    for (const Case c : {Case{1, &Main::_on_level_down, 1}, Case{7, &Main::_on_level_down, 6},
                         Case{7, &Main::_on_level_up, 8}, Case{200, &Main::_on_level_up, 200},
                         Case{200, &Main::_on_next_level, 200}, Case{50, &Main::_on_restart, 50}}) {
        game._start_level(c.from);
        (game.*c.handler)();
        EXPECT_EQ(game.current_level, c.to) << c.from;
        EXPECT_FALSE(game.level_complete);
    }
    game._start_level(0);
    EXPECT_EQ(game.current_level, 1);
    game._start_level(9999);
    EXPECT_EQ(game.current_level, 200);
}

TEST_F(LevelFlow, LeavingALevelDropsItsPenalties) {
    game.debt_balance = 40;
    game._start_level(9);
    const int id = wrong_screw();
    if (id >= 0) game._attempt_remove_screw(id);
    game._on_unlock_slot(2);
    game._on_unlock_slot(3);
    game.busy = true;  // leaving during a move is allowed too
    // Wrong taps and box fees end with the visit, but the debt stays with the player: 40 is still
    // owed, neither paid nor halved.
    game._on_level_up();
    EXPECT_FALSE(game.busy);
    EXPECT_EQ(game.wrong_tap_penalty_total, 0);
    EXPECT_EQ(game._current_penalty(), 40);
    EXPECT_EQ(game.debt_balance, 40);
    EXPECT_EQ(game.money, 0);
    EXPECT_EQ(game.current_level, 10);
    EXPECT_FALSE(game.slots[2].unlocked);
    const int playable = next_playable_screw(game);
    ASSERT_GE(playable, 0);
    game._attempt_remove_screw(playable);
    EXPECT_EQ(game.moves, 1);
}

TEST_F(LevelFlow, LevelStartDuringAMoveLeavesTheNewLevelUntouched) {
    game._start_level(30);
    game.busy = true;  // a flight is under way on level 30
    game._start_level(2);
    // Level 2 has six panels with at most two screws each, so id 400 cannot index its list and has
    // to be checked before any lookup.
    const auto screws = game.screws.size();
    // The old flight ends with an id from the old board, beyond the new list: only busy clears.
    game._finish_screw_to_slot(400, 1);
    EXPECT_EQ(game.screws.size(), screws);
    EXPECT_EQ(game.slots[1].filled, 0);
    EXPECT_FALSE(game.busy);
}

TEST(EconomyManager, LedgerMatchesTheGameArithmetic) {
    EconomyManager ledger;
    ledger.debt_balance = 30;
    ledger.add_penalty(20);
    // A negative penalty is ignored, so 50 is due, not 45. The payout of 160 leaves 110 and a debt
    // of 25; the next payout of 0 leaves 85 and a debt of 12.
    ledger.add_penalty(-5);
    EXPECT_EQ(ledger.current_debt(), 50);
    const auto result = ledger.complete_level(160);
    EXPECT_EQ(result, (std::map<std::string, int>{{"cash", 110}, {"paid_debt", 50}, {"next_debt", 25}}));
    EXPECT_EQ(ledger.level_penalty, 0);
    EXPECT_EQ(ledger.complete_level(0).at("cash"), 85);
    EXPECT_EQ(ledger.debt_balance, 12);

    ledger.cash = INT_MAX;
    ledger.debt_balance = INT_MIN;
    // The penalty total stops at INT_MAX, and INT_MIN + INT_MAX is -1. Rounding down then halves
    // -1 to -1, not to 0.
    ledger.add_penalty(INT_MAX);
    ledger.add_penalty(INT_MAX);
    EXPECT_EQ(ledger.current_debt(), -1);
    EXPECT_EQ(ledger.complete_level(INT_MAX).at("cash"), INT_MAX);
    EXPECT_EQ(ledger.debt_balance, -1);
}

}  // namespace
}  // namespace kelbix::testing
