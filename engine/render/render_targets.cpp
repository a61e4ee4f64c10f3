#include "engine/render/render_targets.h"

#include <algorithm>

#include <glm/common.hpp>

namespace engine {

RenderTargets::~RenderTargets() { release(); }

void RenderTargets::release() {
    if (msaa_fbo_ != 0) gl_.delete_framebuffers(1, &msaa_fbo_);
    if (resolve_fbo_ != 0) gl_.delete_framebuffers(1, &resolve_fbo_);
    const GLuint buffers[3] = {msaa_color_, msaa_depth_, resolve_color_};
    for (GLuint b : buffers) {
        if (b != 0) gl_.delete_renderbuffers(1, &b);
    }
    msaa_fbo_ = msaa_color_ = msaa_depth_ = resolve_fbo_ = resolve_color_ = 0;
    size_ = {0, 0};
}

bool RenderTargets::ensure(glm::ivec2 size, int wanted_samples) {
    size = glm::max(size, glm::ivec2(1, 1));
    if (size == size_ && msaa_fbo_ != 0) return true;
    release();
    GLint max_samples = 0;
    gl_.get_integerv(GL_MAX_SAMPLES, &max_samples);
    samples_ = std::clamp(wanted_samples, 0, static_cast<int>(max_samples));

    gl_.gen_renderbuffers(1, &msaa_color_);
    gl_.bind_renderbuffer(GL_RENDERBUFFER, msaa_color_);
    gl_.renderbuffer_storage_multisample(GL_RENDERBUFFER, samples_, GL_RGBA8, size.x, size.y);
    gl_.gen_renderbuffers(1, &msaa_depth_);
    gl_.bind_renderbuffer(GL_RENDERBUFFER, msaa_depth_);
    // Depth only: nothing draws with a stencil, and software rasterisers pay to keep one on every
    // depth write.
    gl_.renderbuffer_storage_multisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, size.x, size.y);
    gl_.gen_framebuffers(1, &msaa_fbo_);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, msaa_fbo_);
    gl_.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color_);
    gl_.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth_);
    const bool msaa_ok = gl_.check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    gl_.gen_renderbuffers(1, &resolve_color_);
    gl_.bind_renderbuffer(GL_RENDERBUFFER, resolve_color_);
    gl_.renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    gl_.gen_framebuffers(1, &resolve_fbo_);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, resolve_fbo_);
    gl_.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color_);
    const bool resolve_ok = gl_.check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_.bind_framebuffer(GL_FRAMEBUFFER, 0);
    if (!msaa_ok || !resolve_ok) {
        release();
        return false;
    }
    size_ = size;
    ++generation_;
    return true;
}

void RenderTargets::bind_for_drawing() {
    gl_.bind_framebuffer(GL_FRAMEBUFFER, msaa_fbo_);
    gl_.viewport(0, 0, size_.x, size_.y);
}

void RenderTargets::resolve() {
    gl_.bind_framebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
    gl_.bind_framebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
    gl_.blit_framebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTargets::present(glm::ivec2 window_size) {
    gl_.bind_framebuffer(GL_READ_FRAMEBUFFER, resolve_fbo_);
    gl_.bind_framebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Sizes match except for a frame around a resize, when stretching beats a torn edge.
    gl_.blit_framebuffer(0, 0, size_.x, size_.y, 0, 0, window_size.x, window_size.y, GL_COLOR_BUFFER_BIT,
                         size_ == window_size ? GL_NEAREST : GL_LINEAR);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTargets::bind_resolved_for_reading() { gl_.bind_framebuffer(GL_READ_FRAMEBUFFER, resolve_fbo_); }

}  // namespace engine
