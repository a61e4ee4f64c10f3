/*
 * Checks the scene objects the game builds for a level and how they move when screws are taken.
 * Tests start a level, act through methods such as _attempt_remove_screw, and step the tweens with
 * advance, since flights, falls and bumps progress with that time. They then compare nodes with
 * the PartData and screw records that point at them. A taken screw flies for 0.42 seconds and is
 * booked in its box on landing; if it was its panel's last, the fall and the uncovering of panels
 * behind start at that moment. The times passed to advance follow this order.
 */
#include "tests/game/scene_fixture.h"

namespace kelbix::testing {
namespace {

// Lists direct children in order, so a comparison with it fixes the order as well as the names.
std::vector<std::string> child_names(const engine::Node& node) {
    std::vector<std::string> names;
    for (const auto& c : node.children()) names.push_back(c->name());
    return names;
}

// The cast is unchecked: the caller must pick an index that exists and holds a MeshInstance, here
// the wood and screw parts and the world's fourth child.
const engine::MeshInstance& mesh_child(const engine::Node& node, std::size_t i) {
    return static_cast<const engine::MeshInstance&>(*node.child(i));
}

class BoardScene : public SceneTest {};

TEST_F(BoardScene, WorldIsBuiltInOrderWithItsValues) {
    ASSERT_NE(game.world_root, nullptr);
    EXPECT_EQ(child_names(*game.world_root),
              (std::vector<std::string>{"Camera", "Sun", "SoftFill", "SoftBase", "LayeredObject"}));
    EXPECT_EQ(scene.clear_color(), glm::vec4(0.52f, 0.86f, 1.0f, 1.0f));
    EXPECT_EQ(scene.current_camera(), game.camera);
    EXPECT_FLOAT_EQ(game.camera->fov_degrees(), 34.0f);
    expect_vec_near(game.camera->rotation_degrees(), {-5.408f, 0.0f, 0.0f}, 1e-3f);
    const auto& base = mesh_child(*game.world_root, 3);
    EXPECT_EQ(base.mesh().size, glm::vec3(6.0f, 0.22f, 0.62f));
    EXPECT_FALSE(base.material().blend);
    // Level 1 has set the board's pose; a world without a level keeps the build pose.
    expect_vec_near(game.board_root->position(), {0.0f, -0.62f, 0.18f});
    expect_vec_near(game.board_root->rotation_degrees(), {0.0f, -10.0f, 0.0f});
    expect_vec_near(game.board_root->scale(), glm::vec3(1.0f));

    // A second game is built in a scene of its own, so that its world does not join the fixture's.
    // `other` is declared before `fresh` and so outlives it.
    Platform bare = make_platform(scene, tweens);
    engine::Scene other;
    bare.scene = &other;
    Main fresh(bare);
    fresh._init_palette();
    fresh._build_world();
    expect_vec_near(fresh.board_root->position(), {0.0f, -0.56f, 0.18f});
}

TEST_F(BoardScene, PanelsAndScrewsGetTheirObjects) {
    // Wide enough for level 200 at its own scale.
    platform.view_size_px = {1920.0f, 1080.0f};
    game._on_viewport_resized();
    game._start_level(200, true);
    expect_vec_near(game.board_root->scale(), glm::vec3(0.82f));
    const auto& board = *game.board_root;
    // Panels and screws are siblings directly under the board, which is why the two counts add up
    // to its children.
    ASSERT_EQ(board.child_count(), game.parts.size() + game.screws.size());
    EXPECT_EQ(board.child(0)->name(), "Panel_L1_0");
    EXPECT_EQ(board.child(0), game.parts[0].node);

    for (const auto& part : game.parts) {
        const engine::Node& n = *part.node;
        EXPECT_EQ(n.parent(), &board);
        EXPECT_EQ(child_names(n), (std::vector<std::string>{"WoodPanel", "WoodLine", "WoodLine"}));
        expect_vec_near(n.position(), glm::vec3(part.pos));
        expect_vec_near(n.rotation_degrees(), {0.0f, 0.0f, static_cast<float>(part.angle_deg)});
        EXPECT_EQ(mesh_child(n, 0).mesh().size, glm::vec3(part.size));
        EXPECT_EQ(mesh_child(n, 0).material().albedo, glm::vec4(part.mat_color));
        const auto& line = mesh_child(n, 2);
        // For a panel of height 1 the second line sits 0.11 above the centre, and at 0.54 * 0.155
        // = 0.0837 in depth.
        expect_vec_near(line.position(), {0.0f, 0.11f * static_cast<float>(part.size.y), 0.54f * 0.155f});
        EXPECT_TRUE(line.material().blend);
        EXPECT_FALSE(line.material().cull_back);
    }
    for (const auto& screw : game.screws) {
        const engine::Node& n = *screw.node;
        const PartData& part = game.parts[static_cast<std::size_t>(screw.part_id)];
        EXPECT_EQ(n.name(), "Screw_" + std::to_string(screw.id) + "_" + screw.color_name);
        EXPECT_EQ(n.parent(), &board);  // not a child of its panel
        // As the screw hangs on the board, its position must already include its panel's place;
        // _part_surface_position works that out from the offset within the panel.
        expect_vec_near(n.position(), glm::vec3(game._part_surface_position(part, screw.local_offset)));
        ASSERT_EQ(child_names(n), (std::vector<std::string>{"Head", "GrooveH", "GrooveV"}));
        const auto& head = mesh_child(n, 0);
        EXPECT_EQ(head.mesh().kind, engine::MeshKind::Cylinder);
        EXPECT_FLOAT_EQ(head.mesh().top_radius, 0.135f);
        // The same number is HEAD_RADIUS in board_fit_test.cpp, where it stands for a head's rim;
        // a change here has to be made there too.
        EXPECT_FLOAT_EQ(head.mesh().bottom_radius, 0.148f);
        EXPECT_EQ(head.mesh().radial_segments, 32);
        expect_vec_near(head.rotation_degrees(), {90.0f, 0.0f, 0.0f});
        EXPECT_FLOAT_EQ(mesh_child(n, 2).position().z, 0.041f);
        EXPECT_EQ(mesh_child(n, 1).material().albedo, glm::vec4(Main::_text_color_for_background(screw.color_value)));
    }
}

TEST_F(BoardScene, MarkColourAndMaterialBlendRules) {
    const glm::dvec4 dark{0.08, 0.08, 0.1, 1.0};
    const glm::dvec4 white{1.0, 1.0, 1.0, 1.0};
    struct Case {
        const char* name;
        Color color;
        Color expected;
    };
    // The grey case pins the boundary: at exactly 0.62 the marks are still white.
    for (const Case& c : {Case{"Pink", game._color_def_by_name("Pink").color, white},
                          Case{"Yellow", game._color_def_by_name("Yellow").color, dark},
                          Case{"White", game._color_def_by_name("White").color, dark},
                          Case{"Red", game._color_def_by_name("Red").color, white},
                          Case{"exactly 0.62", {0.62, 0.62, 0.62, 1.0}, white}})
        EXPECT_EQ(Main::_text_color_for_background(c.color), c.expected) << c.name;

    // Alpha 0.999 still counts as opaque, with back faces culled, and 0.998 is the first tested
    // value that blends.
    EXPECT_FALSE(game._make_material({1, 1, 1, 0.999}, 0, 0.5).blend);
    EXPECT_TRUE(game._make_material({1, 1, 1, 0.999}, 0, 0.5).cull_back);
    EXPECT_TRUE(game._make_material({1, 1, 1, 0.998}, 0, 0.5).blend);
}

TEST_F(BoardScene, FlightEndsAtTheBoxPointWhateverTheBoardPose) {
    game._on_unlock_slot(3);
    const std::string color = game.slots[3].color_name;
    ASSERT_FALSE(color.empty());
    int id = -1;
    // Any exposed screw of the box's colour will do; the loop keeps the last. The later check on
    // _find_matching_slot makes sure that the flight goes to slot 3 and not to an earlier box of
    // the same colour.
    for (const auto& s : game.screws)
        if (!s.removed && s.color_name == color && game._part_exposed(game.parts[static_cast<std::size_t>(s.part_id)]))
            id = s.id;
    ASSERT_GE(id, 0);
    ASSERT_EQ(game._find_matching_slot(color), 3);
    // A pose far from the level's own: if the flight's target were not converted for the board's
    // turn and scale, the screw would end elsewhere on the screen.
    game.board_root->set_rotation_degrees({12.0f, 40.0f, 0.0f});
    game.board_root->set_scale(glm::vec3(0.7f));
    const float depth = game.camera->view_depth(game.screws[static_cast<std::size_t>(id)].node->world_position());
    game._attempt_remove_screw(id);
    EXPECT_TRUE(game.busy);
    // The screw counts as removed from the tap on, but its box is filled on landing: at 0.2
    // seconds the slot still holds 0.
    EXPECT_TRUE(game.screws[static_cast<std::size_t>(id)].removed);
    advance(0.2);
    game.board_root->set_rotation_degrees({-10.0f, -30.0f, 0.0f});  // turning mid-flight bends nothing
    EXPECT_TRUE(game.busy);
    EXPECT_EQ(game.slots[3].filled, 0);
    advance(0.25);
    EXPECT_FALSE(game.busy);
    // Landing may complete the box and give the slot a new colour, so a changed colour counts as
    // proof of arrival just as a fill of 1 does.
    EXPECT_GE(game.slots[3].filled + (game.slots[3].color_name != color ? 1 : 0), 1);
    const engine::Node* node = game.screws[static_cast<std::size_t>(id)].node;
    // Without an interface the fourth box stands where the HUD puts it on a 1080 x 1920 view;
    // the screw ends there on the screen, at the depth it started from.
    const glm::dvec2 end = screen_of(id);
    EXPECT_NEAR(end.x, 936.0, 0.5);
    EXPECT_NEAR(end.y, 250.0, 0.5);
    EXPECT_NEAR(game.camera->view_depth(node->world_position()), depth, 1e-3f);
    EXPECT_FALSE(node->visible());
}

TEST_F(BoardScene, FlightOfATurnedPanelsScrewEndsAt610Degrees) {
    int id = -1;
    // The search stops at the first level that has an exposed screw on a panel turned by 90
    // degrees, and that level stays loaded for the rest of the test.
    for (int level = 15; level <= 200 && id < 0; ++level) {
        game._start_level(level, true);
        for (const auto& s : game.screws)
            if (game.parts[static_cast<std::size_t>(s.part_id)].angle_deg == 90.0 &&
                game._part_exposed(game.parts[static_cast<std::size_t>(s.part_id)])) {
                id = s.id;
                break;
            }
    }
    ASSERT_GE(id, 0);
    open_box_for(id);
    engine::Node* node = game.screws[static_cast<std::size_t>(id)].node;
    // Taken before the tap, since the flight shrinks the screw to 0.42 of the scale it started
    // with.
    const glm::vec3 scale = node->scale();
    game._attempt_remove_screw(id);
    advance(0.5);
    // 610 is 520 more than the panel's 90 degrees. The angle is kept unwrapped; reduced to one
    // turn it would read 250.
    EXPECT_NEAR(node->rotation_degrees().z, 610.0f, 1e-3f);
    expect_vec_near(node->scale(), scale * 0.42f);
}

TEST_F(BoardScene, PanelsFallByColumnAndExposeWhatLiesBehind) {
    game._start_level(12, true);  // two layers
    for (int col : {0, 1}) {
        SCOPED_TRACE(col);
        game._start_level(12, true);
        // The front panel of row 0 in this column, and what lies behind it.
        const PartData* front = nullptr;
        for (const auto& p : game.parts)
            if (p.layer == 0 && p.grid_row == 0 && p.grid_col == col) front = &p;
        ASSERT_NE(front, nullptr);
        // The id is kept apart because the part is looked up again by it after the removals.
        const int front_id = front->id;
        engine::Node* node = front->node;
        const glm::vec3 start = node->position();
        const float angle = static_cast<float>(front->angle_deg);
        std::vector<int> children;
        for (const auto& p : game.parts)
            if (p.parent_id == front_id) children.push_back(p.id);
        // Loops over a copy, so the walk does not depend on the part's own list staying unchanged
        // while its screws are taken.
        for (int sid : std::vector<int>(front->screw_ids)) {
            open_box_for(sid, 1);
            game._attempt_remove_screw(sid);
            // 0.45 seconds outlasts one flight of 0.42, so the game is no longer busy when the
            // next screw is tapped.
            advance(0.45);
        }
        advance(0.35);  // the fall that began with the last flight's end
        ASSERT_TRUE(game.parts[static_cast<std::size_t>(front_id)].removed);
        // Even columns fall towards positive x and odd ones towards negative x, with the turn
        // following the same sign: column 1 ends 0.18 to the left and 34 degrees below its
        // starting angle.
        const float d = col % 2 == 0 ? 1.0f : -1.0f;
        expect_vec_near(node->position(), start + glm::vec3(0.18f * d, -0.42f, -0.35f), 1e-3f);
        EXPECT_NEAR(node->rotation_degrees().z, angle + 34.0f * d, 1e-3f);
        expect_vec_near(node->scale(), glm::vec3(0.18f));
        EXPECT_FALSE(node->visible());
        for (int child : children) {
            EXPECT_TRUE(game.parts[static_cast<std::size_t>(child)].visible_now);
            // By now the uncovered panels have finished popping in and are back at full size.
            expect_vec_near(game.parts[static_cast<std::size_t>(child)].node->scale(), glm::vec3(1.0f), 1e-3f);
        }
    }
}

TEST_F(BoardScene, NewlyExposedPanelPopsIn) {
    game._start_level(12, true);
    const PartData& front = game.parts[0];
    int child = -1;
    for (const auto& p : game.parts)
        if (p.parent_id == 0) child = p.id;
    ASSERT_GE(child, 0);
    engine::Node* child_node = game.parts[static_cast<std::size_t>(child)].node;
    EXPECT_TRUE(child_node->visible());  // covered panels are drawn behind, at full size
    for (const auto& s : game.screws)
        if (s.part_id == child) {
            // The panel shows while covered, but its screws stay hidden until it is exposed.
            EXPECT_FALSE(s.node->visible());
        }
    const std::vector<int> ids = front.screw_ids;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        open_box_for(ids[i], 1);
        game._attempt_remove_screw(ids[i]);
        // The last flight's end exposes the child: step to just past it.
        advance(i + 1 < ids.size() ? 0.45 : 0.42 + 1.0 / 60.0);
    }
    ASSERT_TRUE(game.parts[static_cast<std::size_t>(child)].visible_now);
    EXPECT_LT(child_node->scale().x, 0.5f);
    float peak = 0.0f;
    // 20 frames are a third of a second, enough for the panel to overshoot and settle. The peak is
    // sampled every frame because the end value alone would not show the overshoot.
    for (int f = 0; f < 20; ++f) {
        advance(1.0 / 60.0);
        peak = std::max(peak, child_node->scale().x);
    }
    EXPECT_GT(peak, 1.03f);  // the back-out curve passes the end value
    expect_vec_near(child_node->scale(), glm::vec3(1.0f), 1e-4f);
    for (const auto& s : game.screws)
        if (s.part_id == child) {
            EXPECT_TRUE(s.node->visible());
        }
}

TEST_F(BoardScene, WrongTapBumpsTheScrew) {
    const int id = first_exposed_screw();
    auto& slot0 = game.slots[0];
    auto& slot1 = game.slots[1];
    // Neither open box accepts the screw's colour now, so the tap is a wrong one and costs 10.
    slot0.color_name = slot1.color_name = "Brown";
    engine::Node* node = game.screws[static_cast<std::size_t>(id)].node;
    game._attempt_remove_screw(id);
    EXPECT_EQ(game.wrong_tap_penalty_total, 10);
    advance(0.08);
    EXPECT_NEAR(node->scale().x, 1.22f, 1e-4f);
    advance(0.05);
    // At 0.13 seconds the screw is halfway back, at 1.22 - 0.11 = 1.11; at 0.19 it has its own
    // size again.
    EXPECT_NEAR(node->scale().x, 1.22f - 0.22f * 0.5f, 1e-4f);
    advance(0.06);
    EXPECT_NEAR(node->scale().x, 1.0f, 1e-4f);
}

// Wrong taps in quick succession: each bump starts from whatever size the last one left, and
// every one of them returns the screw to its own size.
TEST_F(BoardScene, RepeatedBumpsReturnTheScrewToItsOwnSize) {
    const int id = first_exposed_screw();
    game.slots[0].color_name = game.slots[1].color_name = "Brown";
    engine::Node* node = game.screws[static_cast<std::size_t>(id)].node;
    // The gaps put the next tap during the growth, several times in a row, or during the return.
    // The gap of 0.0 skips the stepping loop, so two taps fall on the same moment.
    for (const std::vector<double>& gaps : std::vector<std::vector<double>>{
             {0.05}, {0.02, 0.02, 0.02}, {0.1}, {0.08, 0.05}, {0.0}}) {
        SCOPED_TRACE(::testing::Message() << gaps.size() << " more taps after " << gaps[0] << " s");
        float peak = 0.0f;
        game._attempt_remove_screw(id);
        for (double gap : gaps) {
            for (double t = 0.0; t < gap - 1e-9; t += 1.0 / 60.0) {
                // The last step is cut to what is left of the gap: 0.02 seconds become one frame
                // of 0.0167 and a rest of 0.0033.
                advance(std::min(1.0 / 60.0, gap - t));
                peak = std::max(peak, node->scale().x);
            }
            game._attempt_remove_screw(id);
        }
        for (int f = 0; f < 30; ++f) {
            advance(1.0 / 60.0);
            peak = std::max(peak, node->scale().x);
        }
        // A bump that enlarged the current size would reach up to 1.22 * 1.22 = 1.49 on a second
        // tap. The bound shows that bumps aim at a fixed size however they are stacked.
        EXPECT_LE(peak, 1.22f + 1e-4f);
        EXPECT_GT(peak, 1.2f);
        expect_vec_near(node->scale(), glm::vec3(1.0f));
    }
}

TEST_F(BoardScene, LevelStartDuringAFlightLeavesTheNewLevelAlone) {
    auto state_of_boxes = [&] {
        std::vector<std::tuple<std::string, int, int>> v;
        for (const auto& s : game.slots) v.emplace_back(s.color_name, s.filled, s.capacity);
        return v;
    };
    const int id = first_exposed_screw();
    open_box_for(id, 1);
    game._attempt_remove_screw(id);
    advance(0.2);
    ASSERT_TRUE(game.busy);
    // A new level in mid-flight must drop the pending landing. If it still ran, it would fill a
    // box or count a move in the new level during the second that follows.
    game._on_level_up();
    EXPECT_FALSE(game.busy);
    const auto before = state_of_boxes();
    advance(1.0);
    EXPECT_EQ(state_of_boxes(), before);
    EXPECT_EQ(game.moves, 0);
    for (const auto& s : game.screws) EXPECT_FALSE(s.removed);
    // The count also shows that no node of the old level, the flying screw included, is left on
    // the board.
    EXPECT_EQ(game.board_root->child_count(), game.parts.size() + game.screws.size());
}

// A single-screw panel falls; the level restarts mid-fall, freeing the panel's object.
TEST_F(BoardScene, FallEndOfARemovedPanelDoesNothing) {
    // A panel with one screw falls after a single flight, which leaves the fall as the one running
    // tween.
    int id = -1;
    for (const auto& p : game.parts)
        if (p.screw_ids.size() == 1) id = p.screw_ids[0];
    ASSERT_GE(id, 0);
    open_box_for(id, 1);
    game._attempt_remove_screw(id);
    advance(0.45);  // flight over, fall running
    EXPECT_EQ(tweens.running_count(), 1u);
    game._on_restart();
    // Runs past the time at which the fall would have ended and hidden its panel; the new level's
    // panels must all remain visible.
    advance(0.5);
    EXPECT_EQ(tweens.running_count(), 0u);
    for (const auto& p : game.parts) EXPECT_TRUE(p.node->visible());
}

}  // namespace
}  // namespace kelbix::testing
