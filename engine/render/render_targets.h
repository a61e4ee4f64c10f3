#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/render/gl_api.h"
#include "engine/render/target_copy.h"

namespace engine {

class ShaderProgram;

// The multisampled colour and depth buffers a frame is drawn into, and the single-sampled buffer
// they resolve to. Screenshots and the window both read the resolved one.
class RenderTargets {
public:
    // Drawn copies need multisampled textures; a GLES context blits.
    RenderTargets(GlApi& gl, TargetCopy copy);
    ~RenderTargets();
    RenderTargets(const RenderTargets&) = delete;
    RenderTargets& operator=(const RenderTargets&) = delete;

    // Builds the copy programs when copies are drawn.
    bool init(std::string* error);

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
    TargetCopy copy() const { return copy_; }

private:
    void release();
    void attach_colours();
    // One full-view triangle from `texture` through `program` into the bound framebuffer.
    void draw_copy(const ShaderProgram& program, GLenum target, GLuint texture, glm::ivec2 view);

    GlApi& gl_;
    TargetCopy copy_;
    glm::ivec2 size_{0, 0};
    int samples_ = 0;
    int generation_ = 0;  // counts recreations, so tests can tell a resize rebuilt the targets
    GLuint msaa_fbo_ = 0;
    GLuint msaa_color_ = 0;  // a renderbuffer when blitting, a multisampled texture when drawing
    GLuint msaa_depth_ = 0;
    GLuint resolve_fbo_ = 0;
    GLuint resolve_color_ = 0;  // a renderbuffer when blitting, a texture when drawing
    std::unique_ptr<ShaderProgram> resolve_program_;
    std::unique_ptr<ShaderProgram> present_program_;
    GLint resolve_samples_uniform_ = -1;
    GLuint empty_vao_ = 0;
};

}  // namespace engine
