#pragma once

#include <glm/vec2.hpp>

#include "engine/render/gl_api.h"

namespace engine {

// The multisampled colour and depth buffers a frame is drawn into, and the single-sampled buffer
// they resolve to. Screenshots and the window both read the resolved one.
class RenderTargets {
public:
    explicit RenderTargets(GlApi& gl) : gl_(gl) {}
    ~RenderTargets();
    RenderTargets(const RenderTargets&) = delete;
    RenderTargets& operator=(const RenderTargets&) = delete;

    // Recreates the buffers when the size differs from the current one. False when the driver
    // refuses the framebuffer.
    bool ensure(glm::ivec2 size, int wanted_samples);

    void bind_for_drawing();
    void resolve();
    // Copies the resolved picture to framebuffer 0 of the given size.
    void present(glm::ivec2 window_size);
    void bind_resolved_for_reading();

    glm::ivec2 size() const { return size_; }
    int samples() const { return samples_; }
    int generation() const { return generation_; }

private:
    void release();

    GlApi& gl_;
    glm::ivec2 size_{0, 0};
    int samples_ = 0;
    int generation_ = 0;  // counts recreations, so tests can tell a resize rebuilt the targets
    GLuint msaa_fbo_ = 0;
    GLuint msaa_color_ = 0;
    GLuint msaa_depth_ = 0;
    GLuint resolve_fbo_ = 0;
    GLuint resolve_color_ = 0;
};

}  // namespace engine
