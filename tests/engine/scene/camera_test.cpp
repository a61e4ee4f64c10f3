/*
 * Checks the camera's geometry against numbers that can be worked out by hand. The fixture puts a
 * camera into a scene tree, aims it at a point slightly below it, and the tests then send world
 * points to pixels and back, and compare the result with the matrices that the scene writes into a
 * frame. Further tests use a camera or light without a scene, so that the projection, the aim
 * under a rotated parent and the light's direction are each tested alone.
 */
#include <gtest/gtest.h>
#include <glm/vec4.hpp>

#include "engine/render/frame.h"
#include "engine/scene/camera.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

void expect_near(glm::vec3 actual, glm::vec3 expected, float tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Width, then height, in pixels; the centre is therefore (540, 960).
const glm::vec2 PORTRAIT{1080.0f, 1920.0f};

// The board's camera: from (0, 0.38, 8.45) towards (0, −0.42, 0).
class BoardCamera : public testing::Test {
protected:
    // The position is set before look_at because the aim is the direction from where the camera
    // stands to the target. World keeps its default transform, so the camera's local numbers are
    // world numbers too.
    BoardCamera() {
        Node* world = scene.root().make_child<Node>("World");
        camera = world->make_child<Camera>("Camera");
        camera->set_position({0.0f, 0.38f, 8.45f});
        camera->set_fov_degrees(34.0f);
        scene.set_current_camera(camera);
        camera->look_at({0.0f, -0.42f, 0.0f});
    }

    Scene scene;
    // Points into the scene's tree, which owns the node; it must not be used once the scene is
    // gone.
    Camera* camera = nullptr;
};

TEST_F(BoardCamera, LookAtTiltsDownWithoutTurnOrRoll) {
    // The target is 0.8 lower and 8.45 ahead, and atan(0.8 / 8.45) is 5.408 degrees; a negative x
    // angle tilts down.
    expect_near(camera->rotation_degrees(), {-5.408f, 0.0f, 0.0f}, 0.01f);
}

TEST_F(BoardCamera, TheLookAtPointProjectsToTheCentre) {
    const glm::vec2 p = camera->world_to_screen({0.0f, -0.42f, 0.0f}, PORTRAIT);
    EXPECT_NEAR(p.x, 540.0f, 0.01f);
    EXPECT_NEAR(p.y, 960.0f, 0.01f);
    // x to the right, y downwards.
    const glm::vec2 right_up = camera->world_to_screen({0.5f, 0.0f, 0.0f}, PORTRAIT);
    EXPECT_GT(right_up.x, 540.0f);
    EXPECT_LT(right_up.y, 960.0f);
}

TEST_F(BoardCamera, BehindTest) {
    EXPECT_FALSE(camera->is_position_behind({0.0f, -0.42f, 0.0f}));
    // Far beyond the look-at point still counts as in front; what matters is the side of the
    // camera's plane.
    EXPECT_FALSE(camera->is_position_behind({0.0f, 0.0f, -12.0f}));
    // Straight behind along z: the camera stands at z 8.45 and looks towards −z.
    EXPECT_TRUE(camera->is_position_behind({0.0f, 0.38f, 9.5f}));
    EXPECT_TRUE(camera->is_position_behind({3.0f, 0.0f, 20.0f}));
}

// Picking must agree with drawing: the frame's matrices give the same pixels.
TEST_F(BoardCamera, ProjectionMatchesTheFrameMatrices) {
    Frame3D frame;
    // The view size must match the one given to world_to_screen below, because its aspect ratio
    // shapes the projection.
    scene.build_frame(frame, PORTRAIT);
    ASSERT_TRUE(frame.has_camera);
    expect_near(frame.camera_position, {0.0f, 0.38f, 8.45f}, 1e-5f);
    const glm::vec3 points[] = {{1.2f, 0.7f, 0.3f}, {-2.05f, 2.72f, 1.3f}, {0.4f, -2.86f, 0.08f}};
    for (glm::vec3 w : points) {
        const glm::vec4 clip = frame.projection * frame.view * glm::vec4(w, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // NDC runs from −1 to 1 with y up, pixels from 0 with y down, so y is flipped: ndc.y 1 is
        // pixel row 0.
        const glm::vec2 expected{(ndc.x + 1.0f) * 0.5f * PORTRAIT.x, (1.0f - ndc.y) * 0.5f * PORTRAIT.y};
        const glm::vec2 got = camera->world_to_screen(w, PORTRAIT);
        EXPECT_NEAR(got.x, expected.x, 0.01f);
        EXPECT_NEAR(got.y, expected.y, 0.01f);
    }
}

// Unprojecting a point's screen position at its own depth gives the point back, at every view
// shape; the depth is measured along the tilted view axis, not along world z.
TEST_F(BoardCamera, ScreenToWorldUndoesTheProjectionAtTheSameDepth) {
    const glm::vec3 points[] = {{0.0f, -0.42f, 0.0f}, {2.05f, 2.72f, 1.3f}, {-1.7f, -1.9f, 0.64f}, {0.3f, 0.1f, -3.0f}};
    const glm::vec2 views[] = {PORTRAIT, {1920.0f, 1080.0f}, {320.0f, 480.0f}, {1080.0f, 2520.0f}};
    for (const glm::vec2 view : views) {
        for (const glm::vec3 p : points) {
            SCOPED_TRACE(testing::Message() << view.x << "x" << view.y << " (" << p.x << ", " << p.y << ", " << p.z << ")");
            const float depth = camera->view_depth(p);
            EXPECT_GT(depth, 0.0f);
            // A pixel alone fixes just a ray, so the depth has to be handed back in to pick the
            // point on it.
            expect_near(camera->screen_to_world(camera->world_to_screen(p, view), depth, view), p, 1e-4f);
        }
    }
    // The look-at point lies 8.49 units ahead; the view's centre at that depth is that point.
    EXPECT_NEAR(camera->view_depth({0.0f, -0.42f, 0.0f}), 8.4878f, 1e-3f);
    expect_near(camera->screen_to_world(PORTRAIT * 0.5f, 8.4878f, PORTRAIT), {0.0f, -0.42f, 0.0f}, 1e-3f);
    // z 9.0 is behind the camera at 8.45, and the depth keeps its sign.
    EXPECT_LT(camera->view_depth({0.0f, 0.38f, 9.0f}), 0.0f);
}

TEST(Camera, ProjectionPixelsByHand) {
    Camera camera;
    camera.set_fov_degrees(90.0f);
    const glm::vec2 view{200.0f, 100.0f};  // aspect 2: x spans ±2 at distance 1
    struct Case {
        glm::vec3 world;
        glm::vec2 pixel;
    };
    // At 90 degrees y spans ±1 at distance 1. Third case: x is −1 of 2, so ndc −0.5 and pixel 0.25
    // · 200 = 50; y is 0.5, so 0.25 · 100 = 25. The last one is 4 away: −2 / 4 = −0.5 gives 0.75 ·
    // 100 = 75.
    const Case cases[] = {
        {{0.0f, 0.0f, -1.0f}, {100.0f, 50.0f}},
        {{2.0f, 0.0f, -1.0f}, {200.0f, 50.0f}},
        {{-1.0f, 0.5f, -1.0f}, {50.0f, 25.0f}},
        {{0.0f, -2.0f, -4.0f}, {100.0f, 75.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 p = camera.world_to_screen(c.world, view);
        EXPECT_NEAR(p.x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(p.y, c.pixel.y, 1e-3f);
    }
    EXPECT_GT(camera.far_plane(), 100.0f);
    EXPECT_LE(camera.near_plane(), 0.05f);
}

TEST(Camera, LookAtUnderATurnedParentStillAimsAtTheTarget) {
    Node base;
    base.set_rotation_degrees({0.0f, 35.0f, 10.0f});
    base.set_position({1.0f, 2.0f, 3.0f});
    Camera* camera = base.make_child<Camera>();
    camera->set_position({0.5f, 0.0f, 4.0f});
    const glm::vec3 target{-3.0f, 1.0f, -2.0f};
    // The target is a world point while the camera's rotation is relative to its turned parent, so
    // the parent's rotation has to be taken out; otherwise the target would miss the centre.
    camera->look_at(target);
    const glm::vec2 p = camera->world_to_screen(target, {640.0f, 480.0f});
    EXPECT_NEAR(p.x, 320.0f, 0.01f);
    EXPECT_NEAR(p.y, 240.0f, 0.01f);
    // Its up stays on the world's up side: a point above the target shows above the centre.
    EXPECT_LT(camera->world_to_screen(target + glm::vec3(0.0f, 1.0f, 0.0f), {640.0f, 480.0f}).y, 240.0f);
}

TEST(DirectionalLight, ShinesAlongItsOwnMinusZ) {
    DirectionalLight sun("Sun", 2.75f);
    sun.set_rotation_degrees({-48.0f, -26.0f, 0.0f});
    // The tilt of −48 gives y = −sin 48 = −0.743 and leaves cos 48 = 0.669 level, which the turn
    // of −26 splits into x = 0.669 · sin 26 = 0.293 and z = −0.669 · cos 26 = −0.601.
    expect_near(sun.world_direction(), {0.293f, -0.743f, -0.601f}, 1e-3f);
}

}  // namespace
}  // namespace engine
