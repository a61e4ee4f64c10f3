/*
 * Each function bundles a getter and a setter for one transform value with the node's liveness
 * token.
 */
#include "engine/anim/node_properties.h"

namespace engine {

Property<glm::vec3> node_position(Node& node) {
    // The lambdas hold a bare pointer that doesn't keep the node alive, so the token must be
    // checked before each call, as PropertyTrack does in usable().
    Node* n = &node;
    return {node.alive_token(), [n] { return n->position(); }, [n](const glm::vec3& v) { n->set_position(v); }};
}

Property<glm::vec3> node_world_position(Node& node) {
    Node* n = &node;
    return {node.alive_token(), [n] { return n->world_position(); },
            [n](const glm::vec3& v) { n->set_world_position(v); }};
}

Property<glm::vec3> node_rotation(Node& node) {
    Node* n = &node;
    return {node.alive_token(), [n] { return n->rotation_degrees(); },
            [n](const glm::vec3& v) { n->set_rotation_degrees(v); }};
}

Property<glm::vec3> node_scale(Node& node) {
    Node* n = &node;
    return {node.alive_token(), [n] { return n->scale(); }, [n](const glm::vec3& v) { n->set_scale(v); }};
}

}  // namespace engine
