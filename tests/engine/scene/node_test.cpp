#include <memory>

#include <gtest/gtest.h>
#include <glm/vec4.hpp>

#include "engine/scene/euler.h"
#include "engine/scene/node.h"

namespace engine {
namespace {

void expect_near(glm::vec3 actual, glm::vec3 expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

glm::vec3 apply(const glm::mat4& m, glm::vec3 p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

// Quarter turns that give a different point in any other order than z, then x, then y.
TEST(NodeTransform, RotationAppliesZThenXThenY) {
    struct Case {
        glm::vec3 degrees;
        glm::vec3 point;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},   // x first: y→z, then y: z→x (other order: z)
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},   // z first: x→y, y leaves it (other order: −z)
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},   // z: x→y, then x: y→z (other order: y)
        {{90, 90, 90}, {0, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        Node n;
        n.set_rotation_degrees(c.degrees);
        SCOPED_TRACE(testing::Message() << c.degrees.x << "," << c.degrees.y << "," << c.degrees.z);
        expect_near(apply(n.local_transform(), c.point), c.expected);
    }
}

TEST(NodeTransform, AnglesSurviveARoundTripThroughTheMatrix) {
    const glm::vec3 angles[] = {{-5.41f, 0, 0}, {-48, -26, 0}, {30, 120, -75}, {-80, -170, 160}};
    for (glm::vec3 a : angles) expect_near(degrees_from_rotation(rotation_from_degrees(a)), a, 1e-3f);
}

TEST(NodeTransform, ParentScaleRotationAndPositionComposeIntoTheWorld) {
    Node root;
    Node* parent = root.make_child<Node>("parent");
    parent->set_position({1, 2, 3});
    parent->set_rotation_degrees({0, 90, 0});
    parent->set_scale({2, 3, 4});
    Node* child = parent->make_child<Node>("child");
    child->set_position({1, 1, 0});
    // Scale first (2, 3, 0), then the quarter turn about y sends x to −z.
    expect_near(child->world_position(), {1, 5, 1});

    // A node's own scale and rotation act about its origin and do not move it.
    child->set_scale({5, 5, 5});
    child->set_rotation_degrees({10, 20, 30});
    expect_near(child->world_position(), {1, 5, 1});

    Node* grandchild = child->make_child<Node>("grandchild");
    grandchild->set_position({0, 0, 0});
    expect_near(grandchild->world_position(), {1, 5, 1});
}

TEST(NodeTransform, SetWorldPositionLandsOnTheWorldPointUnderAnyParent) {
    Node root;
    Node* board = root.make_child<Node>();
    board->set_position({0, -0.62f, 0.18f});
    board->set_rotation_degrees({12, -40, 0});
    board->set_scale({0.7f, 0.7f, 0.7f});
    Node* parent = board->make_child<Node>();
    parent->set_position({0, 1, 0});
    parent->set_rotation_degrees({0, 0, 90});
    parent->set_scale({2, 1, 1});
    Node* child = parent->make_child<Node>();

    child->set_world_position({2.05f, 2.72f, 1.3f});
    expect_near(child->world_position(), {2.05f, 2.72f, 1.3f});

    // Under the parent alone the local position can be worked out by hand:
    // (0, 3, 0) − (0, 1, 0) = (0, 2, 0), turned back by 90° about z gives (2, 0, 0), over the scale (1, 0, 0).
    board->set_position({0, 0, 0});
    board->set_rotation_degrees({0, 0, 0});
    board->set_scale({1, 1, 1});
    child->set_world_position({0, 3, 0});
    expect_near(child->position(), {1, 0, 0});
}

TEST(NodeTree, ChildrenKeepCreationOrderAndVisibilityIsInherited) {
    Node root;
    Node* a = root.make_child<Node>("a");
    Node* b = root.make_child<Node>("b");
    Node* leaf = b->make_child<Node>("leaf");
    ASSERT_EQ(root.child_count(), 2u);
    EXPECT_EQ(root.child(0), a);
    EXPECT_EQ(root.child(1), b);
    EXPECT_EQ(leaf->parent(), b);

    EXPECT_TRUE(leaf->is_visible_in_tree());
    b->set_visible(false);
    EXPECT_TRUE(leaf->visible());
    EXPECT_FALSE(leaf->is_visible_in_tree());
    EXPECT_TRUE(a->is_visible_in_tree());
}

TEST(NodeTree, QueueFreeDetachesAtOnceAndDestroysTheSubtreeLater) {
    Node root;
    Node* a = root.make_child<Node>("a");
    Node* b = root.make_child<Node>("b");
    Node* c = root.make_child<Node>("c");
    Node* leaf = b->make_child<Node>("leaf");
    const auto b_alive = b->alive_token();
    const auto leaf_alive = leaf->alive_token();

    b->queue_free();
    b->queue_free();  // a second call changes nothing
    ASSERT_EQ(root.child_count(), 2u);
    EXPECT_EQ(root.child(0), a);
    EXPECT_EQ(root.child(1), c);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_FALSE(leaf->is_visible_in_tree());
    EXPECT_FALSE(b_alive.expired());
    EXPECT_FALSE(leaf_alive.expired());

    root.free_queued();
    EXPECT_TRUE(b_alive.expired());
    EXPECT_TRUE(leaf_alive.expired());
    EXPECT_EQ(root.child_count(), 2u);
}

TEST(NodeTree, QueueFreeChildrenEmptiesANodeInOnePass) {
    Node root;
    Node* board = root.make_child<Node>();
    std::weak_ptr<const void> tokens[5];
    for (auto& t : tokens) t = board->make_child<Node>()->alive_token();
    board->queue_free_children();
    EXPECT_EQ(board->child_count(), 0u);
    for (auto& t : tokens) EXPECT_FALSE(t.expired());
    root.free_queued();
    for (auto& t : tokens) EXPECT_TRUE(t.expired());
}

// A removal made in a tree that is not yet attached must still be freed by the tree it joins.
TEST(NodeTree, RemovalsOfADetachedTreeMoveWithIt) {
    Node root;
    auto group = std::make_unique<Node>("group");
    const auto gone = group->make_child<Node>("gone")->alive_token();
    group->child(0)->queue_free();
    root.add_child(std::move(group));
    EXPECT_FALSE(gone.expired());
    root.free_queued();
    EXPECT_TRUE(gone.expired());
}

TEST(NodeTree, DestroyingANodeExpiresEveryTokenBelowIt) {
    auto top = std::make_unique<Node>();
    Node* mid = top->make_child<Node>();
    const auto mid_alive = mid->alive_token();
    const auto deep_alive = mid->make_child<Node>()->make_child<Node>()->alive_token();
    mid->make_child<Node>()->queue_free();  // waiting in the top's queue
    EXPECT_EQ(mid_alive.lock().get(), mid);
    top.reset();
    EXPECT_TRUE(mid_alive.expired());
    EXPECT_TRUE(deep_alive.expired());
}

}  // namespace
}  // namespace engine
