/*
 * Checks what a scene writes into a frame for the renderer: the visible meshes in tree order, the
 * chosen lights, the clear colour and the camera. Nodes hang under a shared World node that is
 * raised by 1, so a transform that skipped a parent would show up in the numbers. The last test
 * follows a node through removal: it leaves the tree at once, but lives until the scene's
 * end_frame.
 */
#include <gtest/gtest.h>
#include <glm/vec4.hpp>

#include "engine/render/frame.h"
#include "engine/scene/camera.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/mesh_instance.h"
#include "engine/scene/point_light.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// The red channel serves as a tag, so a test can tell from a draw item which mesh it came from.
MaterialDesc tinted(float red) {
    MaterialDesc m;
    m.albedo = {red, 0.5f, 0.25f, 1.0f};
    return m;
}

class SceneFrame : public testing::Test {
protected:
    SceneFrame() {
        world = scene.root().make_child<Node>("World");
        world->set_position({0.0f, 1.0f, 0.0f});
        scene.set_clear_color({0.52f, 0.86f, 1.0f, 1.0f});
    }

    // Starts from a new frame each time, so nothing from an earlier build can hide a missing
    // write.
    Frame3D build() {
        Frame3D frame;
        scene.build_frame(frame, {800.0f, 600.0f});
        return frame;
    }

    Scene scene;
    Node* world = nullptr;
};

TEST_F(SceneFrame, MeshItemsCarryTheirWorldMatrixShapeAndMaterial) {
    auto* box = world->make_child<MeshInstance>("Box", box_shape({6.0f, 0.22f, 0.62f}), tinted(0.1f));
    box->set_position({0.0f, -2.0f, 0.5f});
    box->set_scale({2.0f, 2.0f, 2.0f});
    auto* quad = box->make_child<MeshInstance>("Quad", quad_shape({3.0f, 4.0f}), tinted(0.2f));
    quad->set_position({1.0f, 0.0f, 0.0f});
    // Added after the quad, so it comes third: a parent precedes its children, and siblings keep
    // their creation order.
    box->make_child<MeshInstance>("Head", cylinder_shape(0.135f, 0.148f, 0.062f, 32), tinted(0.3f));

    const Frame3D frame = build();
    EXPECT_FALSE(frame.has_camera);
    EXPECT_EQ(frame.clear_color, glm::vec4(0.52f, 0.86f, 1.0f, 1.0f));
    // Stops the test here if the count is wrong, since the lines below index the items.
    ASSERT_EQ(frame.items.size(), 3u);
    EXPECT_EQ(frame.items[0].shape.kind, MeshKind::Box);
    EXPECT_EQ(frame.items[0].shape.size, glm::vec3(6.0f, 0.22f, 0.62f));
    // The matrix holds the node's transforms only: scale 2 from the node, not the box size.
    EXPECT_EQ(frame.items[0].world, box->world_transform());
    EXPECT_FLOAT_EQ(frame.items[0].world[0][0], 2.0f);
    EXPECT_EQ(frame.items[1].shape.kind, MeshKind::Quad);
    // World y 1 and the box's −2 give −1; the quad's own x of 1 is doubled by the box's scale to
    // 2.
    EXPECT_EQ(frame.items[1].world[3], glm::vec4(2.0f, -1.0f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(frame.items[1].material.albedo.r, 0.2f);
    EXPECT_EQ(frame.items[2].shape.kind, MeshKind::Cylinder);
    EXPECT_FLOAT_EQ(frame.items[2].shape.bottom_radius, 0.148f);
    EXPECT_EQ(frame.items[2].shape.radial_segments, 32);
}

TEST_F(SceneFrame, HiddenAndRemovedSubtreesAreSkipped) {
    Node* shown = world->make_child<Node>();
    Node* hidden = world->make_child<Node>();
    Node* removed = world->make_child<Node>();
    shown->make_child<MeshInstance>("a", box_shape({1, 1, 1}), tinted(0.1f));
    auto* under_hidden = hidden->make_child<MeshInstance>("b", box_shape({1, 1, 1}), tinted(0.2f));
    removed->make_child<MeshInstance>("c", box_shape({1, 1, 1}), tinted(0.3f));
    hidden->set_visible(false);
    // Detaches the subtree straight away, so its mesh is gone from the next build although
    // end_frame has not run.
    removed->queue_free();

    Frame3D frame = build();
    ASSERT_EQ(frame.items.size(), 1u);
    EXPECT_FLOAT_EQ(frame.items[0].material.albedo.r, 0.1f);

    // The next frame reuses the storage it already has.
    hidden->set_visible(true);
    // Room for 8 means that two items cannot force the vector to grow. The pointer is taken after
    // this call because reserve itself may move the storage.
    frame.items.reserve(8);
    const DrawItem* storage = frame.items.data();
    scene.build_frame(frame, {800.0f, 600.0f});
    // Refilled, not appended to: "a" and the shown-again "b", without "c".
    ASSERT_EQ(frame.items.size(), 2u);
    EXPECT_EQ(frame.items.data(), storage);

    // A visible child under a hidden parent stays hidden.
    hidden->set_visible(false);
    under_hidden->set_visible(true);
    EXPECT_EQ(build().items.size(), 1u);
}

TEST_F(SceneFrame, FirstVisibleLightsBecomeSunAndFill) {
    // Comes first in the tree, so it would win if the choice ignored visibility.
    auto* hidden_sun = world->make_child<DirectionalLight>("Hidden", 9.0f);
    hidden_sun->set_visible(false);
    auto* sun = world->make_child<DirectionalLight>("Sun", 2.75f);
    sun->set_rotation_degrees({-90.0f, 0.0f, 0.0f});  // −z turned to point down
    world->make_child<DirectionalLight>("Second", 5.0f);
    auto* fill = world->make_child<PointLight>("SoftFill", 1.08f, 12.0f);
    fill->set_position({2.2f, 2.4f, 4.4f});
    world->make_child<PointLight>("Other", 3.0f, 1.0f);

    Frame3D frame = build();
    ASSERT_TRUE(frame.sun.enabled);
    EXPECT_FLOAT_EQ(frame.sun.energy, 2.75f);
    // A quarter turn in floats leaves a tiny remainder, hence a tolerance instead of equality.
    EXPECT_NEAR(frame.sun.direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(frame.sun.direction.y, -1.0f, 1e-6f);
    EXPECT_NEAR(frame.sun.direction.z, 0.0f, 1e-6f);
    ASSERT_TRUE(frame.fill.enabled);
    EXPECT_FLOAT_EQ(frame.fill.energy, 1.08f);
    EXPECT_FLOAT_EQ(frame.fill.range, 12.0f);
    // World's height of 1 is added to the light's own 2.4.
    EXPECT_EQ(frame.fill.position, glm::vec3(2.2f, 3.4f, 4.4f));

    // Neither light's own flag changes; hiding their ancestor is enough to drop both.
    world->set_visible(false);
    frame = build();
    EXPECT_FALSE(frame.sun.enabled);
    EXPECT_FALSE(frame.fill.enabled);
}

TEST_F(SceneFrame, EndFrameFreesQueuedNodesAndForgetsAFreedCamera) {
    auto* camera = world->make_child<Camera>("Camera");
    scene.set_current_camera(camera);
    // The token does not keep the node alive, so it can tell of the node's end without touching
    // the pointer, which dangles after end_frame.
    const auto camera_alive = camera->alive_token();
    EXPECT_TRUE(build().has_camera);

    camera->queue_free();
    EXPECT_EQ(world->child_count(), 0u);
    EXPECT_EQ(scene.current_camera(), camera);  // still alive until the frame ends
    scene.end_frame();
    EXPECT_TRUE(camera_alive.expired());
    // The scene must drop its pointer when the node is freed, or the next build would read a dead
    // camera.
    EXPECT_EQ(scene.current_camera(), nullptr);
    EXPECT_FALSE(build().has_camera);
}

}  // namespace
}  // namespace engine
