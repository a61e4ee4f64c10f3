/*
 * Drives the game's pointer handling with made-up mouse and touch events and checks what a gesture
 * does: turn the board, take a screw, or nothing. An event goes through send, which first updates
 * the platform's held-button state and then calls _on_pointer_event. The tests then read the
 * board's rotation, the screw's removed flag and drag_total. Picking is also tested directly
 * through _pick_screw_by_screen_point, at positions taken from screen_of. Such positions hold for
 * one level, view size and board pose, so they must be measured after those are set.
 */
#include <cmath>

#include "tests/game/scene_fixture.h"

namespace kelbix::testing {
namespace {

using engine::MouseButton;
using engine::PointerEvent;
using engine::PointerKind;

class BoardInput : public SceneTest {
protected:
    // The points are measured in level 1's starting pose and stay valid while a test returns to
    // that pose. Tests that pick in another level or view size measure their own points.
    void SetUp() override {
        game._start_level(1, true);
        // Keep one screw on the board for picking, well apart from the others.
        id = first_exposed_screw();
        on_screw = screen_of(id);
        // 400 pixels is well beyond the 62-pixel reach of a pick at this view; the assertion that
        // follows rules out some other screw being there.
        beside = on_screw + glm::dvec2(0.0, 400.0);
        ASSERT_LT(game._pick_screw_by_screen_point(beside), 0) << "beside must be empty";
        open_box_for(id);
    }

    void send(PointerKind kind, glm::dvec2 pos, glm::dvec2 rel = {0, 0}, MouseButton b = MouseButton::Left) {
        PointerEvent e;
        e.kind = kind;
        e.position = glm::vec2(pos);
        e.relative = glm::vec2(rel);
        e.button = b;
        // A mouse press sets the held state to whether the button is the left one, a left release
        // clears it, and other events, touch included, leave it as it was. It must be set before
        // the event is handed over, because the game consults it while handling motion.
        platform.input.left_button_held =
            kind == PointerKind::MouseButtonPress ? b == MouseButton::Left
            : kind == PointerKind::MouseButtonRelease && b == MouseButton::Left ? false
                                                                               : platform.input.left_button_held;
        game._on_pointer_event(e);
    }

    glm::vec3 rotation() const { return game.board_root->rotation_degrees(); }
    bool taken() const { return game.screws[static_cast<std::size_t>(id)].removed; }

    int id = -1;
    glm::dvec2 on_screw;
    glm::dvec2 beside;
};

// Each case: press at a place, motions (each one event), release at a place; whether the board
// turns and whether the screw is taken. Touch and mouse must agree.
TEST_F(BoardInput, DragAndTapRules) {
    struct Case {
        const char* what;
        bool press_on_screw;
        std::vector<glm::dvec2> motions;
        bool release_on_screw;
        bool turns;
        bool tapped;
    };
    // The cases bracket two limits on travel. For a press beside a screw, 7 pixels do not turn the
    // board and 10 do; a press on a screw does not turn it even at 30. A release still takes the
    // screw after motions of 10 and 5, but no longer after 20. Between the limits both happen: one
    // motion of 10 turns the board and the release still counts as a tap.
    const std::vector<Case> cases = {
        {"a plain tap", true, {}, true, false, true},
        {"press on a screw, drag 30, release there", true, {{10, 0}, {10, 0}, {10, 0}}, true, false, false},
        {"press on a screw, drag 10 then back", true, {{10, 0}, {-5, 0}}, true, false, true},
        {"press beside, one motion of 10, release on the screw", false, {{10, 0}}, true, true, true},
        {"press beside, drag 20, release on the screw", false, {{10, 0}, {10, 0}}, true, true, false},
        {"press beside, drag 7, release on the screw", false, {{7, 0}}, true, false, true},
        {"press beside, release beside", false, {}, false, false, false},
    };
    for (bool touch : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (touch ? " (touch)" : " (mouse)"));
            // Restarting undoes the turn and the taken screw of the previous case, so id, on_screw
            // and beside fit the board again.
            game._start_level(1, true);
            open_box_for(id);
            const glm::vec3 before = rotation();
            send(touch ? PointerKind::TouchPress : PointerKind::MouseButtonPress, c.press_on_screw ? on_screw : beside);
            glm::dvec2 at = c.press_on_screw ? on_screw : beside;
            for (const auto& m : c.motions) {
                at += m;
                send(touch ? PointerKind::TouchDrag : PointerKind::MouseMotion, at, m);
            }
            // The release place is chosen by the case and need not equal `at`. A press beside can
            // thus end on the screw, which shows that a tap is judged by where it ends.
            send(touch ? PointerKind::TouchRelease : PointerKind::MouseButtonRelease,
                 c.release_on_screw ? on_screw : beside);
            EXPECT_EQ(rotation() != before, c.turns);
            EXPECT_EQ(taken(), c.tapped);
            EXPECT_FALSE(game.dragging_board);
        }
    }
}

TEST_F(BoardInput, TheWholeMotionThatCrossesTheThresholdIsApplied) {
    send(PointerKind::MouseButtonPress, beside);
    send(PointerKind::MouseMotion, beside, {5, 0});
    EXPECT_FLOAT_EQ(rotation().y, -10.0f);
    // The 5 pixels held back by the threshold are not made up later: with them y would reach -10 +
    // 10 * 0.16 = -8.4, but it is -10 + 5 * 0.16 = -9.2. The 10 pixels downwards give x = -0.8.
    send(PointerKind::MouseMotion, beside, {5, 10});
    EXPECT_NEAR(rotation().y, -10.0f + 5 * 0.16f, 1e-4f);
    EXPECT_NEAR(rotation().x, -10 * 0.08f, 1e-4f);
}

TEST_F(BoardInput, OtherButtonsAndMotionWithoutTheButtonDoNothing) {
    send(PointerKind::MouseMotion, beside, {300, 300});
    send(PointerKind::MouseButtonPress, on_screw, {}, MouseButton::Right);
    send(PointerKind::MouseButtonRelease, on_screw, {}, MouseButton::Right);
    send(PointerKind::MouseButtonPress, on_screw, {}, MouseButton::Middle);
    send(PointerKind::MouseWheel, on_screw, {0, 3});
    EXPECT_FLOAT_EQ(rotation().y, -10.0f);
    EXPECT_FALSE(taken());
    EXPECT_EQ(game.drag_total, 0.0);
    // Held-state comes from the platform: motion while it says "up" adds no travel.
    send(PointerKind::MouseButtonPress, beside);
    // Cleared by hand without a release event, so the game has seen a press while the platform
    // reports the button as up.
    platform.input.left_button_held = false;
    game._on_pointer_event({PointerKind::MouseMotion, glm::vec2(beside), {50, 0}, MouseButton::None, 0});
    EXPECT_EQ(game.drag_total, 0.0);
}

TEST_F(BoardInput, TurningStopsAtTheLimits) {
    struct Case {
        glm::dvec2 motion;
        float x, y;
    };
    for (const Case& c : {Case{{100, 0}, 0.0f, 55.0f}, Case{{-100, 0}, 0.0f, -55.0f}, Case{{0, 100}, -16.0f, -10.0f},
                          Case{{0, -100}, 16.0f, -10.0f}}) {
        game._start_level(1, true);
        send(PointerKind::TouchPress, beside);
        // Twenty drags of 100 make 2000 pixels, which at 0.16 and 0.08 degrees per pixel would be
        // 320 degrees about y and 160 about x. The expected values are therefore the limits
        // themselves, 55 and 16, and the axis that was not dragged keeps its starting angle.
        for (int i = 0; i < 20; ++i) send(PointerKind::TouchDrag, beside, c.motion);
        EXPECT_FLOAT_EQ(rotation().x, c.x);
        EXPECT_FLOAT_EQ(rotation().y, c.y);
        EXPECT_FLOAT_EQ(rotation().z, 0.0f);
    }
}

TEST_F(BoardInput, PickRadiusIsStrict) {
    // With the other screws marked removed, a miss gives -1 instead of a neighbour's id.
    for (auto& s : game.screws)
        if (s.id != id) s.removed = true;
    EXPECT_EQ(game._pick_screw_by_screen_point(on_screw), id);
    EXPECT_EQ(game._pick_screw_by_screen_point(on_screw + glm::dvec2(61.9, 0)), id);
    // Exactly 62 pixels is already out of reach, while 61.9 is still in.
    EXPECT_EQ(game._pick_screw_by_screen_point(on_screw + glm::dvec2(0, -62.0)), -1);
}

// The radius is 62 pixels where the shorter side is 1080 and follows the view in proportion, so
// a finger's reach covers the same share of every screen.
TEST_F(BoardInput, PickRadiusFollowsTheView) {
    struct Case {
        glm::vec2 view;
        double radius;
    };
    // The expected radius is 62 * shorter side / 1080: for 320 x 480 that is 62 * 320 / 1080 =
    // 18.3704. The 1920 x 1080 case shows that the shorter side counts, not the width.
    for (const Case& c : {Case{{1080, 1920}, 62.0}, Case{{540, 960}, 31.0}, Case{{1920, 1080}, 62.0},
                          Case{{320, 480}, 18.3704}, Case{{1179, 2556}, 67.6833}}) {
        SCOPED_TRACE(::testing::Message() << c.view.x << "x" << c.view.y);
        platform.view_size_px = c.view;
        game._on_viewport_resized();
        game._start_level(30, true);
        // Covered screws are left out because they cannot be picked, so they neither offer a
        // target nor disturb a neighbour's point.
        const auto exposed_centres = [&] {
            std::vector<std::pair<int, glm::dvec2>> out;
            for (const auto& s : game.screws)
                if (game._part_exposed(game.parts[static_cast<std::size_t>(s.part_id)])) out.emplace_back(s.id, screen_of(s.id));
            return out;
        }();
        ASSERT_FALSE(exposed_centres.empty());
        int clear_points = 0;
        for (const auto& [sid, centre] : exposed_centres) {
            // Eight directions evenly spaced round the circle, so that a crowded side of a screw
            // still leaves others to test.
            for (int k = 0; k < 8; ++k) {
                const double a = k * 0.7853981633974483;
                const glm::dvec2 dir(std::cos(a), std::sin(a));
                // Just inside and just outside this screw's reach, where no other screw is nearer.
                for (const double reach : {c.radius * 0.97, c.radius * 1.03}) {
                    const glm::dvec2 p = centre + dir * reach;
                    bool others_far = true;
                    // A point is used if the other exposed centres are more than reach + 1 away.
                    // Inside the radius that makes sid the nearest; outside, nobody else is in
                    // reach and -1 is the one right answer.
                    for (const auto& [other, o] : exposed_centres)
                        if (other != sid && glm::length(o - p) <= reach + 1.0) others_far = false;
                    if (!others_far) continue;
                    ++clear_points;
                    EXPECT_EQ(game._pick_screw_by_screen_point(p), reach < c.radius ? sid : -1);
                }
            }
        }
        // Guards against a pass in which every point was skipped.
        EXPECT_GT(clear_points, 0);
    }
}

// On a 540 x 960 window a tap 40 pixels from every screw centre takes nothing and costs nothing.
TEST_F(BoardInput, TapOnBareWoodOfASmallWindowTakesNothing) {
    // The pick radius here is 31 pixels, so 40 misses. With a fixed radius of 62 the same taps
    // would hit and be charged as wrong.
    platform.view_size_px = {540.0f, 960.0f};
    game._on_viewport_resized();
    for (int level : {1, 19, 60, 200}) {
        SCOPED_TRACE(level);
        game._start_level(level, true);
        for (auto& slot : game.slots) slot.color_name = "none";  // any take would be a wrong tap
        std::vector<glm::dvec2> centres;
        for (const auto& s : game.screws) centres.push_back(screen_of(s.id));
        int taps = 0;
        for (const glm::dvec2 centre : centres) {
            for (const glm::dvec2 dir : {glm::dvec2(1, 0), glm::dvec2(-1, 0), glm::dvec2(0, 1), glm::dvec2(0, -1)}) {
                const glm::dvec2 p = centre + dir * 40.0;
                bool clear = true;
                // The point's own centre is 40 pixels away up to rounding; the small tolerance
                // keeps it from disqualifying its own point.
                for (const glm::dvec2 o : centres)
                    if (glm::length(o - p) < 40.0 - 1e-6) clear = false;
                if (!clear) continue;
                ++taps;
                send(PointerKind::TouchPress, p);
                send(PointerKind::TouchRelease, p);
            }
        }
        EXPECT_GT(taps, 0);
        EXPECT_EQ(game.wrong_tap_penalty_total, 0);
        EXPECT_EQ(game.moves, 0);
    }
}

TEST_F(BoardInput, NearestWinsAndTheLowerIdOnATie) {
    // Needs an exposed screw with a higher id than the fixture's, so that on a tie the fixture's
    // screw is the one expected.
    int other = -1;
    for (const auto& s : game.screws)
        if (s.id > id && game._part_exposed(game.parts[static_cast<std::size_t>(s.part_id)])) {
            other = s.id;
            break;
        }
    ASSERT_GE(other, 0);
    auto* a = game.screws[static_cast<std::size_t>(id)].node;
    auto* b = game.screws[static_cast<std::size_t>(other)].node;
    b->set_position(a->position());
    EXPECT_EQ(game._pick_screw_by_screen_point(on_screw), id);
    b->set_position(a->position() + glm::vec3(0.0f, 0.02f, 0.0f));
    // Steps from the first screw through the second and as far again beyond it. The point is one
    // step from the second and two from the first, so distance must beat the lower id.
    const glm::dvec2 near_b = screen_of(other) + (screen_of(other) - on_screw);
    EXPECT_EQ(game._pick_screw_by_screen_point(near_b), other);
}

TEST_F(BoardInput, CoveredRemovedAndObjectlessScrewsAreNeverPicked) {
    game._start_level(12, true);
    int covered = -1;
    for (const auto& s : game.screws)
        if (!game._part_exposed(game.parts[static_cast<std::size_t>(s.part_id)])) covered = s.id;
    ASSERT_GE(covered, 0);
    const int front = first_exposed_screw();
    // Bring the covered screw's object right onto the pointer: still not pickable.
    for (auto& s : game.screws)
        if (s.id != covered && s.id != front) s.removed = true;
    game.screws[static_cast<std::size_t>(covered)].node->set_position(
        game.screws[static_cast<std::size_t>(front)].node->position());
    const glm::dvec2 p = screen_of(front);
    EXPECT_EQ(game._pick_screw_by_screen_point(p), front);
    // The covered screw now lies alone under the pointer, so -1 shows that being covered is enough
    // to refuse it.
    game.screws[static_cast<std::size_t>(front)].removed = true;
    EXPECT_EQ(game._pick_screw_by_screen_point(p), -1);
    game.screws[static_cast<std::size_t>(front)].removed = false;
    // The screw is exposed and not removed again, so the null node alone must make the pick skip
    // it.
    game.screws[static_cast<std::size_t>(front)].node = nullptr;
    EXPECT_EQ(game._pick_screw_by_screen_point(p), -1);
}

TEST_F(BoardInput, LevelStartResetsTheDrag) {
    send(PointerKind::MouseButtonPress, beside);
    send(PointerKind::MouseMotion, beside, {50, 0});
    ASSERT_NE(rotation().y, -10.0f);
    // The level starts with the drag still open: no release has been sent, and the platform goes
    // on reporting the button as held.
    game._start_level(2);
    EXPECT_FALSE(game.dragging_board);
    EXPECT_EQ(game.drag_total, 0.0);
    EXPECT_FLOAT_EQ(rotation().y, -10.0f);
    send(PointerKind::MouseMotion, beside, {50, 0});  // button still held, but no press since
    EXPECT_FLOAT_EQ(rotation().y, -10.0f);
}

}  // namespace
}  // namespace kelbix::testing
