/*
 * Keeps a tree of owned nodes, composes their transforms and defers the destruction of removed
 * ones. Setters only mark the cached local matrix stale; world matrices are not cached but
 * multiplied up the parent chain on demand, so moving a node needs no walk through its
 * descendants. A removed node leaves its parent at once and waits in the list at the top of the
 * tree, so pointers to it stay valid until free_queued() runs on that top node.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "engine/scene/euler.h"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::Node(std::string name, NodeKind kind) : name_(std::move(name)), kind_(kind) {}

Node::~Node() {
    // Watchers learn first that the whole subtree is going.
    alive_.reset();
    queued_.clear();
    children_.clear();
}

void Node::set_position(glm::vec3 position) {
    position_ = position;
    local_dirty_ = true;
}

void Node::set_rotation_degrees(glm::vec3 degrees) {
    rotation_degrees_ = degrees;
    local_dirty_ = true;
}

void Node::set_scale(glm::vec3 scale) {
    scale_ = scale;
    local_dirty_ = true;
}

bool Node::is_visible_in_tree() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (!n->visible_ || n->queued_for_free_) return false;
    }
    return true;
}

const glm::mat4& Node::local_transform() const {
    if (local_dirty_) {
        const glm::mat3 r = rotation_from_degrees(rotation_degrees_);
        // Each rotation column is multiplied by one scale factor, which applies the scale before
        // the rotation. With no rotation, scale 2 and position 5 along x, a point at x = 1 lands
        // at 1 · 2 + 5 = 7.
        local_ = glm::mat4(glm::vec4(r[0] * scale_.x, 0.0f), glm::vec4(r[1] * scale_.y, 0.0f),
                           glm::vec4(r[2] * scale_.z, 0.0f), glm::vec4(position_, 1.0f));
        local_dirty_ = false;
    }
    return local_;
}

glm::mat4 Node::world_transform() const {
    glm::mat4 m = local_transform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_) m = p->local_transform() * m;
    return m;
}

glm::vec3 Node::world_position() const { return glm::vec3(world_transform()[3]); }

void Node::set_world_position(glm::vec3 world_point) {
    if (parent_ == nullptr) {
        set_position(world_point);
        return;
    }
    const glm::mat4 parent_world = parent_->world_transform();
    // A parent squashed flat has no inverse; the node stays where it is.
    if (std::fabs(glm::determinant(glm::mat3(parent_world))) < 1e-12f) return;
    set_position(glm::vec3(glm::inverse(parent_world) * glm::vec4(world_point, 1.0f)));
}

Node* Node::add_child(std::unique_ptr<Node> child) {
    if (!child) return nullptr;
    Node* raw = child.get();
    raw->parent_ = this;
    if (!raw->queued_.empty()) {
        // Removals made while the child led its own tree now wait at the top of this one.
        Node* top = top_of_tree();
        for (auto& q : raw->queued_) top->queued_.push_back(std::move(q));
        raw->queued_.clear();
    }
    children_.push_back(std::move(child));
    return raw;
}

void Node::queue_free() {
    if (parent_ == nullptr || queued_for_free_) return;
    Node* parent = parent_;
    auto& siblings = parent->children_;
    // Searched from the back: clearing tends to remove the newest objects first.
    auto it = std::find_if(siblings.rbegin(), siblings.rend(),
                           [this](const std::unique_ptr<Node>& c) { return c.get() == this; });
    if (it == siblings.rend()) return;
    std::unique_ptr<Node> self = std::move(*it);
    // The base() of a reverse iterator is one element further on, so next(it).base() is the found
    // element itself: for b in [a, b, c], next(it) refers to a, whose base is b.
    siblings.erase(std::next(it).base());
    parent_ = nullptr;
    queued_for_free_ = true;
    parent->top_of_tree()->queued_.push_back(std::move(self));
}

void Node::queue_free_children() {
    if (children_.empty()) return;
    Node* top = top_of_tree();
    for (auto& c : children_) {
        c->parent_ = nullptr;
        c->queued_for_free_ = true;
        top->queued_.push_back(std::move(c));
    }
    children_.clear();
}

void Node::free_queued() {
    // A destructor may queue further nodes here; they land in the emptied list and the next pass
    // takes them.
    while (!queued_.empty()) {
        std::vector<std::unique_ptr<Node>> doomed = std::move(queued_);
        queued_.clear();
        doomed.clear();
    }
}

std::weak_ptr<const void> Node::alive_token() const {
    if (!alive_) alive_ = std::make_shared<char>('\0');
    // The token shares the count of alive_ but points at this node, so locking it does not keep
    // the node itself alive.
    return std::shared_ptr<const void>(alive_, this);
}

Node* Node::top_of_tree() {
    Node* n = this;
    while (n->parent_ != nullptr) n = n->parent_;
    return n;
}

}  // namespace engine
