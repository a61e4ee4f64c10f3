// The board against the shape of the view: every screw starts between the box panels and the
// bottom bar, clear of the sides; a level that fits keeps its own pose; flights end on their box
// panel on the screen.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "apps/host/game_host.h"
#include "engine/scene/camera.h"
#include "engine/scene/euler.h"
#include "engine/ui/hbox.h"
#include "game/state_json.h"
#include "tests/support/fixed_measurer.h"

namespace kelbix::testing {
namespace {

constexpr float HEAD_RADIUS = 0.148f;

// 9:21 portrait to 21:9 landscape, phones, tablets and desktop windows.
const glm::vec2 SHAPES[] = {
    {540, 960},   {1080, 1920}, {1080, 2340}, {1179, 2556}, {768, 1024},  {1920, 1080},
    {320, 480},   {1080, 2520}, {2520, 1080}, {1000, 1000}, {1024, 768},  {900, 2100},
};

class BoardFitTest : public ::testing::Test {
protected:
    BoardFitTest() : host(options()) { host.start(); }

    GameHost::Options options() {
        GameHost::Options o;
        o.text = &measurer;
        o.view_size_px = SHAPES[0];
        return o;
    }

    Main& game() { return host.main(); }
    glm::vec2 view() const { return host.view_size(); }

    glm::dvec2 project(glm::vec3 world) {
        return glm::dvec2(game().camera->world_to_screen(world, view()));
    }

    // Where screws may start, read from the interface as laid out now.
    ScreenArea area() {
        game()._layout_ui();
        double top = 0.0;
        for (const auto& slot : game().slots) top = std::max(top, static_cast<double>(slot.panel->screen_rect().y +
                                                                                       slot.panel->screen_rect().h));
        const double margin = 0.015 * std::min(view().x, view().y);
        return {margin, top, view().x - margin, game().bottom_row->screen_rect().y};
    }

    // Screws whose centres lie outside the area with the board at `scale` and otherwise as it
    // stands, or with `rim` > 0 whose head's rim does; the matrices are taken once, as the
    // renderer takes them.
    int screws_outside_at_scale(const ScreenArea& a, float scale, float rim = 0.0f) {
        const engine::Node& board = *game().board_root;
        const glm::mat4 to_clip = game().camera->projection_for_viewport(view()) * game().camera->view_matrix() *
                                  board.parent()->world_transform() * glm::translate(glm::mat4(1.0f), board.position()) *
                                  glm::mat4(engine::rotation_from_degrees(board.rotation_degrees())) *
                                  glm::scale(glm::mat4(1.0f), glm::vec3(scale));
        int outside = 0;
        const glm::vec3 offsets[] = {{0, 0, 0}, {rim, 0, 0}, {-rim, 0, 0}, {0, rim, 0}, {0, -rim, 0}};
        for (const auto& s : game().screws) {
            bool out = false;
            for (const glm::vec3& o : offsets) {
                const glm::vec4 clip = to_clip * glm::vec4(s.node->position() + o, 1.0f);
                const glm::dvec2 p((clip.x / clip.w * 0.5 + 0.5) * view().x,
                                   (0.5 - clip.y / clip.w * 0.5) * view().y);
                out = out || !(clip.w > 0.0f && p.x >= a.left && p.x <= a.right && p.y > a.top && p.y < a.bottom);
            }
            if (out) ++outside;
        }
        return outside;
    }
    int screws_outside(const ScreenArea& a) { return screws_outside_at_scale(a, game().board_root->scale().x); }
    // The same count from the scene's own world positions.
    int scene_screws_outside(const ScreenArea& a) {
        int outside = 0;
        for (const auto& s : game().screws) {
            const glm::dvec2 p = project(s.node->world_position());
            if (!(p.x >= a.left && p.x <= a.right && p.y > a.top && p.y < a.bottom)) ++outside;
        }
        return outside;
    }

    FixedMeasurer measurer;
    GameHost host;
};

// Every level at every shape, fitted at its start and after the view changed its size: all
// screws inside; a level whose own pose fits keeps it exactly; a level that does not is shrunk
// no further than it must be.
TEST_F(BoardFitTest, EveryLevelStartsWithAllScrewsInViewAtEveryShape) {
    const std::size_t shape_count = std::size(SHAPES);
    for (int level = 1; level <= game().max_level; ++level) {
        // The level starts at one shape and is then resized through all the others.
        host.resize(SHAPES[static_cast<std::size_t>(level) % shape_count]);
        game()._start_level(level, true);
        const float written = static_cast<float>(game()._board_fit_scale(level));
        for (std::size_t i = 0; i < shape_count; ++i) {
            const glm::vec2 shape = SHAPES[(static_cast<std::size_t>(level) + i) % shape_count];
            if (i > 0) host.resize(shape);
            SCOPED_TRACE(::testing::Message() << "level " << level << " at " << shape.x << "x" << shape.y);
            const ScreenArea a = area();
            const float scale = game().board_root->scale().x;
            EXPECT_EQ(game().board_root->scale(), glm::vec3(scale));
            ASSERT_EQ(screws_outside(a), 0);
            if (i == 0) {
                ASSERT_EQ(scene_screws_outside(a), 0);
            }
            if (screws_outside_at_scale(a, written) == 0) {
                ASSERT_EQ(scale, written);
            } else {
                // A board that must shrink shows whole heads, and shrinks no further.
                ASSERT_LT(scale, written);
                ASSERT_EQ(screws_outside_at_scale(a, scale, HEAD_RADIUS), 0);
                ASSERT_GT(screws_outside_at_scale(a, scale * 1.01f, HEAD_RADIUS), 0);
            }
            EXPECT_EQ(game().board_root->position(), glm::vec3(0.0f, -0.62f, 0.18f));
            EXPECT_EQ(game().board_root->rotation_degrees(), glm::vec3(0.0f, -10.0f, 0.0f));
        }
    }
}

TEST_F(BoardFitTest, LevelOneKeepsItsOwnScaleWhereItFits) {
    for (const glm::vec2 shape : {glm::vec2{540, 960}, glm::vec2{1080, 1920}, glm::vec2{1920, 1080},
                                  glm::vec2{768, 1024}, glm::vec2{320, 480}}) {
        SCOPED_TRACE(::testing::Message() << shape.x << "x" << shape.y);
        host.resize(shape);
        game()._start_level(1, true);
        EXPECT_EQ(game().board_root->scale(), glm::vec3(1.0f));
    }
}

// A turned board keeps its turn across a resize; the size it gets is the one its level start
// would give at the new shape.
TEST_F(BoardFitTest, ResizeRefitsWithoutUndoingTheTurn) {
    game()._start_level(150, true);
    game()._rotate_board_from_drag({200.0, -100.0});
    const glm::vec3 turned = game().board_root->rotation_degrees();
    host.resize({1080, 2520});
    const glm::vec3 after_resize = game().board_root->scale();
    EXPECT_EQ(game().board_root->rotation_degrees(), turned);
    game()._start_level(150, true);
    EXPECT_EQ(game().board_root->scale(), after_resize);
    EXPECT_LT(after_resize.x, 0.82f);
}

// Screws that flew to their boxes left their panels, not the board: a resize back to the same
// view gives the board the size its level started with.
TEST_F(BoardFitTest, ScrewsTakenBeforeAResizeLeaveTheSizeAlone) {
    host.resize({540, 960});
    game()._start_level(1, true);
    const glm::vec3 at_start = game().board_root->scale();
    for (int id = 0; id < static_cast<int>(game().screws.size()) && game().moves < 3; ++id) {
        game()._attempt_remove_screw(id);
        host.advance(1.0);
    }
    ASSERT_EQ(game().moves, 3);
    host.resize({541, 960});
    host.resize({540, 960});
    EXPECT_EQ(game().board_root->scale(), at_start);
}

// The inspection's screen points are the points the camera projects at the current size.
TEST_F(BoardFitTest, StateScreenPointsFollowTheView) {
    for (const glm::vec2 shape : {glm::vec2{1179, 2556}, glm::vec2{2520, 1080}, glm::vec2{320, 480}}) {
        SCOPED_TRACE(::testing::Message() << shape.x << "x" << shape.y);
        host.resize(shape);
        game()._start_level(200, true);
        const auto state = state_json(game());
        const ScreenArea a = area();
        ASSERT_EQ(state["screws"].size(), game().screws.size());
        for (const auto& s : state["screws"]) {
            const glm::dvec2 p(s["screen"][0].get<double>(), s["screen"][1].get<double>());
            const auto& screw = game().screws[s["id"].get<std::size_t>()];
            const glm::dvec2 expected = project(screw.node->world_position());
            EXPECT_NEAR(p.x, expected.x, 1e-3);
            EXPECT_NEAR(p.y, expected.y, 1e-3);
            EXPECT_TRUE(a.contains(p)) << p.x << ", " << p.y;
        }
    }
}

// Flights into each box at several shapes, one of them reached by a resize: the screw stays in
// the view all the way, keeps its depth, and lands on its box panel's centre at 0.42 seconds.
TEST_F(BoardFitTest, FlightLandsOnItsBoxPanelInsideTheView) {
    const glm::vec2 shapes[] = {{540, 960}, {1080, 2520}, {2520, 1080}, {320, 480}, {1179, 2556}};
    for (const glm::vec2 shape : shapes) {
        host.resize(shape);
        for (int box = 0; box < 4; ++box) {
            SCOPED_TRACE(::testing::Message() << shape.x << "x" << shape.y << " box " << box);
            game()._start_level(200, true);
            auto& slot = game().slots[static_cast<std::size_t>(box)];
            if (!slot.unlocked) game()._on_unlock_slot(box);
            // The exposed screw farthest from this box on the screen: the longest flight.
            const glm::dvec2 target = glm::dvec2(slot.panel->screen_rect().center());
            int id = -1;
            double farthest = -1.0;
            for (const auto& s : game().screws) {
                if (!game()._part_exposed(game().parts[static_cast<std::size_t>(s.part_id)])) continue;
                const double d = glm::length(project(s.node->world_position()) - target);
                if (d > farthest) {
                    farthest = d;
                    id = s.id;
                }
            }
            ASSERT_GE(id, 0);
            const ScrewData& screw = game().screws[static_cast<std::size_t>(id)];
            for (auto& other : game().slots) other.color_name = "none";
            slot.color_name = screw.color_name;
            slot.capacity = 9;
            slot.filled = 0;
            engine::Node* node = screw.node;
            const float depth = game().camera->view_depth(node->world_position());
            game()._attempt_remove_screw(id);
            ASSERT_TRUE(game().busy);
            for (int frame = 0; frame < 25; ++frame) {
                host.advance(1.0 / 60.0);
                const glm::dvec2 p = project(node->world_position());
                EXPECT_TRUE(p.x >= 0.0 && p.x <= shape.x && p.y >= 0.0 && p.y <= shape.y)
                    << "frame " << frame << ": " << p.x << ", " << p.y;
                EXPECT_NEAR(game().camera->view_depth(node->world_position()), depth, 1e-3f);
            }
            EXPECT_TRUE(game().busy);  // 25 frames: 0.4167 s
            host.advance(1.0 / 60.0);
            EXPECT_FALSE(game().busy);
            const glm::dvec2 end = project(node->world_position());
            EXPECT_NEAR(end.x, target.x, 0.5);
            EXPECT_NEAR(end.y, target.y, 0.5);
        }
    }
}

}  // namespace
}  // namespace kelbix::testing
