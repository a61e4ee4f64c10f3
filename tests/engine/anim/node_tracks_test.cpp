/*
 * Checks animation tracks against real scene nodes: a world-space flight under a parent that keeps
 * turning, and a node freed partway through its animation. Both tests build a small tree, start
 * parallel tracks on a TweenManager and advance it by hand, so that frame counts and positions can
 * be worked out beforehand.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/anim/node_properties.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/tween_steps.h"
#include "engine/scene/node.h"

namespace engine {
namespace {

void expect_near(glm::vec3 actual, glm::vec3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(NodeTracks, AFlightEndsAtItsWorldPointWhileTheParentTurns) {
    Node root;
    Node* board = root.make_child<Node>();
    board->set_position({0.0f, -0.62f, 0.18f});
    board->set_rotation_degrees({0.0f, -10.0f, 0.0f});
    board->set_scale({0.6f, 0.6f, 0.6f});
    Node* screw = board->make_child<Node>();
    screw->set_position({0.5f, 0.3f, 0.1f});
    screw->set_rotation_degrees({0.0f, 0.0f, 90.0f});

    TweenManager tweens;
    int ends = 0;
    const glm::vec3 start = screw->world_position();
    const glm::vec3 target{2.05f, 2.72f, 1.3f};
    tweens.start(parallel(track(node_world_position(*screw), target, 0.42, Ease::BackOut),
                          track(node_scale(*screw), EndValue<glm::vec3>::times(glm::vec3(0.42f)), 0.42, Ease::QuadIn),
                          track(node_rotation(*screw), EndValue<glm::vec3>::by({0.0f, 0.0f, 520.0f}), 0.42)),
                 [&] { ++ends; });
    int frames = 0;
    while (tweens.running_count() > 0 && frames < 100) {
        // Turned before each advance, so the track has to find a new local position for the same
        // world path every frame.
        board->set_rotation_degrees(board->rotation_degrees() + glm::vec3(0.5f, 2.0f, 0.0f));
        tweens.advance(1.0 / 60.0);
        ++frames;
        // Twelve frames are 0.2 s, about 0.476 of the 0.42 s flight.
        if (frames == 12) {
            // The path is fixed in the world: the board's turn does not bend it.
            const float k = apply_ease(Ease::BackOut, static_cast<float>(12.0 / 60.0 / 0.42));
            expect_near(screw->world_position(), start + (target - start) * k);
        }
    }
    // 0.42 s at 60 frames a second is 25.2 frames, so the end falls in the 26th.
    EXPECT_EQ(frames, 26);
    expect_near(screw->world_position(), target);
    expect_near(screw->scale(), glm::vec3(0.42f));
    // The relative end is added to the starting angle: 90 + 520 = 610, not wrapped to 250.
    expect_near(screw->rotation_degrees(), {0.0f, 0.0f, 610.0f});
    EXPECT_EQ(ends, 1);
}

TEST(NodeTracks, AFreedNodeIsNotTouchedAndItsFallCallbackIsDropped) {
    Node root;
    Node* panel = root.make_child<Node>();
    TweenManager tweens;
    int ends = 0;
    tweens.start(parallel(track(node_position(*panel), EndValue<glm::vec3>::by({0.18f, -0.42f, -0.35f}), 0.32,
                                Ease::QuadIn),
                          track(node_scale(*panel), glm::vec3(0.18f), 0.32)),
                 [&] { ++ends; });
    // Stops short of 0.32 s, so both tracks are under way when the node goes.
    tweens.advance(0.1);
    panel->queue_free();
    root.free_queued();  // the level changed: the board is cleared
    tweens.advance(1.0);  // would write into freed memory if the token were ignored
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(tweens.running_count(), 0u);
}

}  // namespace
}  // namespace engine
