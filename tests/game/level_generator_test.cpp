/*
 * Checks that a level's panels, screws and reward depend on the level number alone. Some tests
 * replay the seeded random generator beside the game and compare values or its end state; others
 * walk over the levels and check the structure, in which each inner panel refers to the one in
 * front of it. Each draw moves the generator on, so adding, dropping or reordering one changes
 * what follows. The grid, layer and colour formulas are written out again here and must change
 * together with the generator.
 */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "game/state_json.h"
#include "tests/game/game_fixture.h"

namespace kelbix::testing {
namespace {

using nlohmann::ordered_json;

// Collects only what depends on the level, so that two results can be compared whole. The screws
// are copied first because a field is erased from them.
ordered_json level_records(Main& game) {
    const ordered_json s = state_json(game);
    // A screw's mark follows the player's settings, not the level.
    ordered_json screws = s["screws"];
    for (auto& screw : screws) screw.erase("mark");
    return {{"level", game.current_level}, {"base_reward", game.base_reward}, {"parts", s["parts"]},
            {"screws", screws}};
}

class LevelGenerator : public RulesTest {};

// The complete records of a few levels are pinned: any change to a draw, its order or the
// arithmetic shows here. Regenerate with KELBIX_UPDATE_GOLDEN=1 only for an intended change.
TEST_F(LevelGenerator, GoldenLevelsMatchTheirPinnedRecords) {
    for (int level : {1, 25, 200}) {
        game._start_level(level, true);
        const ordered_json actual = level_records(game);
        const std::string path =
            std::string(KELBIX_SOURCE_DIR) + "/tests/game/golden/level_" + std::to_string(level) + ".json";
        // The temporary stream closes at the end of this statement, so the read below sees the
        // complete file. An update run therefore compares the level with the record just written.
        if (std::getenv("KELBIX_UPDATE_GOLDEN")) std::ofstream(path) << actual.dump(1) << "\n";
        std::ifstream in(path);
        ASSERT_TRUE(in.good()) << path;
        const ordered_json expected = ordered_json::parse(in);
        EXPECT_EQ(actual, expected) << "level " << level;
    }
}

// Level 1 replayed by hand: six panels, each drawing width, height, screw count, then colours.
TEST_F(LevelGenerator, LevelOneDrawsInTheFixedOrder) {
    game._start_level(1, true);
    // The seed for level 1 is 9187 + 78931 = 88118. With a single layer there are no skip tests,
    // so the first draw is already a panel width.
    engine::Rng rng(1 * 9187 + 78931);
    ASSERT_EQ(game.parts.size(), 6u);
    std::size_t screw = 0;
    for (int id = 0; id < 6; ++id) {
        const PartData& p = game.parts[static_cast<std::size_t>(id)];
        EXPECT_EQ(p.grid_row, id / 3);
        EXPECT_EQ(p.grid_col, id % 3);
        EXPECT_EQ(p.angle_deg, 0.0);
        // Width and height are drawn in separate statements because C++ does not fix the order in
        // which function arguments are evaluated. The comparison below is exact, so the arithmetic
        // has to match as well.
        const double w = 0.72 + rng.randf_range(-0.05, 0.07);
        const double h = 0.5 + rng.randf_range(-0.04, 0.06);
        EXPECT_EQ(p.size, Vector(w, h, 0.155));
        const auto count = rng.randi_range(1, 2);
        ASSERT_EQ(static_cast<long>(p.screw_ids.size()), count);
        for (int i = 0; i < count; ++i, ++screw) {
            const auto c = rng.randi_range(0, 2);
            EXPECT_EQ(game.screws[screw].color_name, game.palette[static_cast<std::size_t>(c)].name);
        }
    }
    EXPECT_EQ(game.base_reward, 115);
}

// Which draws a level makes: one skip test per inner cell (with or without a parent), and per
// panel an angle (from level 6), two size jitters, a width bonus (from level 18) and a screw
// count, then one colour per screw. After generation the generator must stand exactly there.
TEST_F(LevelGenerator, EveryLevelMakesExactlyItsDraws) {
    for (int level = 1; level <= 200; ++level) {
        game._clear_board();
        game._generate_level(level);
        const int cols = std::clamp(3 + (level - 1) / 18, 3, 5);
        const int rows = std::clamp(2 + (level - 1) / 24, 2, 4);
        const int layers = std::clamp(1 + (level - 1) / 9, 1, 6);
        const std::size_t per_panel = 3 + (level >= 6) + (level >= 18);
        // Level 25 has 4 columns, 3 rows and 3 layers: 2 * 12 = 24 skip tests, then 5 draws per
        // panel and 1 per screw. The count holds only if each ranged draw takes exactly one
        // next_u64.
        const std::size_t draws = static_cast<std::size_t>((layers - 1) * rows * cols) +
                                  game.parts.size() * per_panel + game.screws.size();
        engine::Rng expected(static_cast<std::uint64_t>(level) * 9187 + 78931);
        for (std::size_t i = 0; i < draws; ++i) expected.next_u64();
        ASSERT_EQ(game.rng.next_u64(), expected.next_u64()) << "level " << level;
    }
}

TEST_F(LevelGenerator, AllLevelsKeepTheModelInvariants) {
    for (int level = 1; level <= 200; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        game._start_level(level, true);
        // Integer division makes these limits grow in steps until the clamp stops them: level 19
        // gives 3 + 18 / 18 = 4 columns, while level 200 would give 14 and stays at 5.
        const int cols = std::clamp(3 + (level - 1) / 18, 3, 5);
        const int rows = std::clamp(2 + (level - 1) / 24, 2, 4);
        const int layers = std::clamp(1 + (level - 1) / 9, 1, 6);
        const int colors = std::clamp(3 + (level - 1) / 8, 3, 9);
        const int min_screws = level >= 12 ? 2 : 1;
        const int max_screws = level >= 60 ? 4 : (level >= 8 ? 3 : 2);
        EXPECT_EQ(game.base_reward, 110 + 5 * level);
        ASSERT_FALSE(game.parts.empty());
        EXPECT_LE(game.parts.size(), static_cast<std::size_t>(cols * rows * layers));
        // The front layer is always complete.
        EXPECT_EQ(std::count_if(game.parts.begin(), game.parts.end(), [](const PartData& p) { return p.layer == 0; }),
                  cols * rows);
        int next_screw = 0;
        std::set<std::tuple<int, int, int>> cells;
        for (std::size_t i = 0; i < game.parts.size(); ++i) {
            const PartData& p = game.parts[i];
            EXPECT_EQ(p.id, static_cast<int>(i));
            EXPECT_TRUE(cells.insert({p.layer, p.grid_row, p.grid_col}).second);
            if (p.layer == 0) {
                EXPECT_EQ(p.parent_id, -1);
            } else {
                ASSERT_GE(p.parent_id, 0);
                // A parent comes earlier in the list than its child, so its id is a valid index
                // and the links cannot form a loop.
                ASSERT_LT(p.parent_id, p.id);
                const PartData& parent = game.parts[static_cast<std::size_t>(p.parent_id)];
                EXPECT_EQ(parent.layer, p.layer - 1);
                EXPECT_EQ(parent.grid_row, p.grid_row);
                EXPECT_EQ(parent.grid_col, p.grid_col);
            }
            if (i > 0) {
                const PartData& prev = game.parts[i - 1];
                EXPECT_LT(std::tuple(prev.layer, prev.grid_row, prev.grid_col),
                          std::tuple(p.layer, p.grid_row, p.grid_col));
            }
            EXPECT_GE(static_cast<int>(p.screw_ids.size()), min_screws);
            EXPECT_LE(static_cast<int>(p.screw_ids.size()), max_screws);
            for (int sid : p.screw_ids) EXPECT_EQ(sid, next_screw++);
            // Layers lie 0.18 apart and panels are 0.155 thick, which leaves 0.025 between them.
            // Width and height shrink with depth, down to 0.775 of full size in layer 5, but the
            // thickness does not.
            EXPECT_DOUBLE_EQ(p.pos.z, 0.46 - 0.18 * p.layer);
            EXPECT_EQ(p.size.z, 0.155);
            const double shrink = 1.0 - 0.045 * p.layer;
            // Panels turned by 90 degrees have a fixed size before shrinking. Their size jitters
            // are still drawn, as the draw count per panel is the same for every angle.
            if (p.angle_deg == 90.0) {
                EXPECT_DOUBLE_EQ(p.size.x, 0.52 * shrink);
                EXPECT_DOUBLE_EQ(p.size.y, 0.72 * shrink);
            } else {
                const double bonus = level >= 18 ? 0.22 : 0.0;
                // The width limits are 0.72 - 0.05 = 0.67 and 0.72 + 0.07 = 0.79, plus up to 0.22
                // of bonus; 1e-12 absorbs rounding.
                EXPECT_GE(p.size.x, (0.67) * shrink - 1e-12);
                EXPECT_LT(p.size.x, (0.79 + bonus) * shrink + 1e-12);
                EXPECT_GE(p.size.y, 0.46 * shrink - 1e-12);
                EXPECT_LT(p.size.y, 0.56 * shrink + 1e-12);
            }
            std::vector<double> angles{0, -8, 8};
            if (level >= 15) angles.push_back(90);
            if (level >= 25) angles.insert(angles.end(), {-18, 18});
            if (level < 6) angles = {0};
            EXPECT_NE(std::find(angles.begin(), angles.end(), p.angle_deg), angles.end()) << p.angle_deg;
        }
        EXPECT_EQ(next_screw, static_cast<int>(game.screws.size()));
        for (std::size_t i = 0; i < game.screws.size(); ++i) {
            const ScrewData& s = game.screws[i];
            EXPECT_EQ(s.id, static_cast<int>(i));
            const auto it = std::find_if(game.palette.begin(), game.palette.end(),
                                         [&](const ColorDef& d) { return d.name == s.color_name; });
            ASSERT_NE(it, game.palette.end());
            // Low levels use only the start of the palette: 3 colours up to level 8, all 9 steps
            // reached from level 49.
            EXPECT_LT(it - game.palette.begin(), colors);
            EXPECT_EQ(it->color, s.color_value);
            EXPECT_EQ(s.local_offset.z, 0.0);
        }
        // The largest grid of 5 * 4 cells with 6 layers and 4 screws per panel makes 480.
        EXPECT_LE(game.screws.size(), 480u);
        EXPECT_DOUBLE_EQ(game._board_fit_scale(level), level < 35 ? 1.0 : (level < 70 ? 0.88 : 0.82));
    }
}

// Inner cells below a missing panel stay empty all the way down.
TEST_F(LevelGenerator, StacksAreUnbroken) {
    int gaps_seen = 0;
    // Level 10 is the first with two layers, as 1 + 9 / 9 = 2; below it there is no inner panel to
    // skip.
    for (int level = 10; level <= 200; level += 7) {
        game._start_level(level, true);
        std::set<std::tuple<int, int, int>> cells;
        for (const auto& p : game.parts) cells.insert({p.layer, p.grid_row, p.grid_col});
        for (const auto& [layer, row, col] : cells)
            if (layer > 0) {
                EXPECT_TRUE(cells.count({layer - 1, row, col}));
            }
        const int layers = std::clamp(1 + (level - 1) / 9, 1, 6);
        // The largest grid is 4 rows by 5 columns. Cells outside a smaller grid have no front
        // panel and so do not count as gaps.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                for (int l = 1; l < layers; ++l)
                    if (cells.count({0, r, c}) && !cells.count({l, r, c})) ++gaps_seen;
    }
    EXPECT_GT(gaps_seen, 0);  // the skip test does remove inner panels
}

TEST_F(LevelGenerator, SameLevelTwiceGivesIdenticalRecords) {
    game._start_level(137, true);
    const ordered_json first = level_records(game);
    // Building another level in between shows that neither the old board nor the generator's
    // position carries over into the next one.
    game._start_level(3, true);
    game._start_level(137, true);
    EXPECT_EQ(level_records(game), first);
}

TEST_F(LevelGenerator, AnglesAppearFromTheirFirstLevels) {
    auto angles_of = [&](int level) {
        game._start_level(level, true);
        std::set<double> a;
        for (const auto& p : game.parts) a.insert(p.angle_deg);
        return a;
    };
    for (int level = 1; level <= 5; ++level) EXPECT_EQ(angles_of(level), std::set<double>{0.0});
    // Angles are pooled over several levels because a single level need not draw each permitted
    // one.
    std::set<double> below15;
    for (int level = 6; level < 15; ++level) below15.merge(angles_of(level));
    EXPECT_FALSE(below15.count(90.0));
    EXPECT_TRUE(below15.count(8.0) || below15.count(-8.0));
    std::set<double> below25;
    for (int level = 15; level < 25; ++level) below25.merge(angles_of(level));
    EXPECT_FALSE(below25.count(18.0) || below25.count(-18.0));
}

TEST_F(LevelGenerator, ScrewOffsetsAndSurfacePoint) {
    const Vector size{1.0, 0.5, 0.155};
    const double x = 0.3;
    const double y = 0.14;
    EXPECT_EQ(game._screw_offsets(size, 1), (std::vector<Vector>{{0, 0, 0}}));
    EXPECT_EQ(game._screw_offsets(size, 2), (std::vector<Vector>{{-x, y, 0}, {x, -y, 0}}));
    EXPECT_EQ(game._screw_offsets(size, 3), (std::vector<Vector>{{-x, y, 0}, {x, y, 0}, {0, -y, 0}}));
    const std::vector<Vector> four{{-x, y, 0}, {x, y, 0}, {-x, -y, 0}, {x, -y, 0}};
    EXPECT_EQ(game._screw_offsets(size, 4), four);
    EXPECT_EQ(game._screw_offsets(size, 7), four);

    PartData part;
    part.pos = {1.0, 2.0, 0.1};
    part.size = size;
    part.angle_deg = 90.0;
    // Turning (0.3, 0.1) by 90 degrees gives (-0.1, 0.3), which is added to the panel's position.
    // The offset's z of 5.0 has no effect: the result lies 0.1081 above the panel's own z.
    const Vector p = game._part_surface_position(part, {0.3, 0.1, 5.0});
    EXPECT_NEAR(p.x, 1.0 - 0.1, 1e-12);
    EXPECT_NEAR(p.y, 2.0 + 0.3, 1e-12);
    EXPECT_NEAR(p.z, 0.1 + 0.1081, 1e-12);
}

TEST_F(LevelGenerator, FitScaleAndGridByLevel) {
    struct Case {
        int level, cols, rows, layers;
    };
    // Several of these levels sit right at a step: from 18 to 19 the columns go from 3 to 4 and
    // the layers from 2 to 3.
    for (const Case c : {Case{1, 3, 2, 1}, Case{18, 3, 2, 2}, Case{19, 4, 2, 3}, Case{25, 4, 3, 3},
                         Case{37, 5, 3, 5}, Case{49, 5, 4, 6}, Case{200, 5, 4, 6}}) {
        game._start_level(c.level, true);
        int max_row = 0, max_col = 0, max_layer = 0;
        for (const auto& p : game.parts) {
            max_row = std::max(max_row, p.grid_row);
            max_col = std::max(max_col, p.grid_col);
            max_layer = std::max(max_layer, p.layer);
        }
        EXPECT_EQ(max_col + 1, c.cols) << c.level;
        EXPECT_EQ(max_row + 1, c.rows) << c.level;
        // This is only an upper bound because the skip tests may empty the deepest layers. Rows
        // and columns are exact, as the front layer is complete.
        EXPECT_LE(max_layer + 1, c.layers) << c.level;
        // Columns are centred about x = 0.
        EXPECT_NEAR(game.parts.front().pos.x, -(c.cols - 1) * 0.82 * 0.5, 1e-12);
        // With 4 rows the first panel sits at 3 * 0.68 * 0.5 + 0.05 = 1.07.
        EXPECT_NEAR(game.parts.front().pos.y, (c.rows - 1) * 0.68 * 0.5 + 0.05, 1e-12);
    }
}

}  // namespace
}  // namespace kelbix::testing
