#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

// What a node is, so that traversals can tell mesh objects, cameras and lights apart without
// a dynamic cast per node.
enum class NodeKind : std::uint8_t { Plain, Mesh, Camera, DirectionalLight, PointLight };

// One object of the 3D scene tree. A parent owns its children; a child keeps a raw pointer to
// its parent. The local transform is T · Ry · Rx · Rz · S: scale about the origin, then the
// rotation about z, x and y (degrees, each about the parent's axes), then the position.
class Node {
public:
    explicit Node(std::string name = {});
    virtual ~Node();

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    Node(Node&&) = delete;
    Node& operator=(Node&&) = delete;

    NodeKind kind() const { return kind_; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    glm::vec3 position() const { return position_; }
    void set_position(glm::vec3 position);
    glm::vec3 rotation_degrees() const { return rotation_degrees_; }
    void set_rotation_degrees(glm::vec3 degrees);
    glm::vec3 scale() const { return scale_; }
    void set_scale(glm::vec3 scale);

    bool visible() const { return visible_; }
    void set_visible(bool visible) { visible_ = visible; }
    // False when this node or an ancestor is hidden, or when the node was queued for removal.
    bool is_visible_in_tree() const;

    // Object to parent.
    const glm::mat4& local_transform() const;
    // Object to world: the local transforms of every ancestor composed.
    glm::mat4 world_transform() const;
    glm::vec3 world_position() const;
    // Moves the node so that its origin lands on `world_point`, under its current parent.
    void set_world_position(glm::vec3 world_point);

    Node* parent() const { return parent_; }
    // In order of creation; a node queued for removal is no longer among them.
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    Node* child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

    // Takes ownership and returns the child; a null child is ignored and gives null.
    Node* add_child(std::unique_ptr<Node> child);
    template <typename T, typename... Args>
    T* make_child(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        add_child(std::move(owned));
        return raw;
    }

    // Detaches the node from its parent at once (it leaves traversal and drawing) and hands it
    // to the top of its tree, which destroys it in free_queued(). A node without a parent is
    // owned by whoever holds it, so the call does nothing for it.
    void queue_free();
    // queue_free() for every child, in one pass.
    void queue_free_children();
    bool is_queued_for_free() const { return queued_for_free_; }
    // Destroys the nodes queued for removal anywhere below this node while it was the top of
    // their tree. The scene calls it on its root at the end of each frame.
    void free_queued();

    // Expires when the node is destroyed; animations and callbacks hold it to know their target
    // is gone. Locking it gives a pointer to this node.
    std::weak_ptr<const void> alive_token() const;

protected:
    Node(std::string name, NodeKind kind);

private:
    Node* top_of_tree();

    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    // Removed nodes of this tree waiting for free_queued(); only used by the top of a tree.
    std::vector<std::unique_ptr<Node>> queued_;
    // Made on first request: most nodes are never watched.
    mutable std::shared_ptr<const void> alive_;
    mutable glm::mat4 local_{1.0f};
    glm::vec3 position_{0.0f};
    glm::vec3 rotation_degrees_{0.0f};
    glm::vec3 scale_{1.0f};
    NodeKind kind_ = NodeKind::Plain;
    bool visible_ = true;
    bool queued_for_free_ = false;
    mutable bool local_dirty_ = false;
};

}  // namespace engine
