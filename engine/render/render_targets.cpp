/*
 * Draws frames into multisampled buffers, averages them into a single-sampled one and shows that
 * in the window. After a successful ensure, a frame goes through bind_for_drawing, resolve and
 * present, with bind_resolved_for_reading for readback. The constructor settles copy_, which
 * decides whether the colour buffers are renderbuffers copied by blits or textures copied by a
 * shader pass; attach_colours, release, resolve and present must agree on it. Draw mode also needs
 * init to have succeeded before ensure.
 */
#include "engine/render/render_targets.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/render/shader_program.h"

namespace engine {

namespace {

// A triangle that covers the view, made from the vertex number alone.
constexpr const char* COPY_VERTEX = R"(
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The mean of the samples, as a resolving blit takes it.
constexpr const char* RESOLVE_FRAGMENT = R"(
precision highp float;
uniform highp sampler2DMS u_source;
uniform int u_samples;
out vec4 o_color;
void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < u_samples; ++i) sum += texelFetch(u_source, texel, i);
    o_color = sum / float(u_samples);
}
)";

constexpr const char* PRESENT_FRAGMENT = R"(
precision highp float;
uniform sampler2D u_source;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = texture(u_source, v_uv); }
)";

}  // namespace

// Without tex_image_2d_multisample the drawn path cannot make its colour buffer, so a request for
// Draw becomes Blit here, before init and attach_colours read copy_.
RenderTargets::RenderTargets(GlApi& gl, TargetCopy copy)
    : gl_(gl), copy_(gl.tex_image_2d_multisample != nullptr ? copy : TargetCopy::Blit) {}

RenderTargets::~RenderTargets() {
    release();
    if (empty_vao_ != 0) gl_.delete_vertex_arrays(1, &empty_vao_);
}

// In Blit mode the two programs stay null and must not be dereferenced. If a build fails in Draw
// mode, empty_vao_ is still 0 and the destructor skips it.
bool RenderTargets::init(std::string* error) {
    if (copy_ != TargetCopy::Draw) return true;
    resolve_program_ = std::make_unique<ShaderProgram>();
    present_program_ = std::make_unique<ShaderProgram>();
    if (!resolve_program_->build(gl_, COPY_VERTEX, RESOLVE_FRAGMENT, error)) return false;
    if (!present_program_->build(gl_, COPY_VERTEX, PRESENT_FRAGMENT, error)) return false;
    resolve_samples_uniform_ = resolve_program_->uniform("u_samples");
    // The source sampler stays on texture unit 0, the one draw_copy binds to; uniform values
    // persist in a program, so setting them once is enough.
    for (const ShaderProgram* program : {resolve_program_.get(), present_program_.get()}) {
        gl_.use_program(program->id());
        gl_.uniform1i(program->uniform("u_source"), 0);
    }
    gl_.use_program(0);
    // A core context draws only with a vertex array bound, even one without attributes.
    gl_.gen_vertex_arrays(1, &empty_vao_);
    return true;
}

// Ids are tested and then zeroed, so a second call deletes nothing twice. The zero size makes the
// next ensure build afresh.
void RenderTargets::release() {
    if (msaa_fbo_ != 0) gl_.delete_framebuffers(1, &msaa_fbo_);
    if (resolve_fbo_ != 0) gl_.delete_framebuffers(1, &resolve_fbo_);
    if (msaa_depth_ != 0) gl_.delete_renderbuffers(1, &msaa_depth_);
    for (GLuint colour : {msaa_color_, resolve_color_}) {
        if (colour == 0) continue;
        // GL numbers textures and renderbuffers separately, so the wrong delete call here could
        // hit an unrelated object that has the same id.
        if (copy_ == TargetCopy::Draw) {
            gl_.delete_textures(1, &colour);
        } else {
            gl_.delete_renderbuffers(1, &colour);
        }
    }
    msaa_fbo_ = msaa_color_ = msaa_depth_ = resolve_fbo_ = resolve_color_ = 0;
    size_ = {0, 0};
}

// Expects ensure to have set size_ and samples_ and to have created both framebuffers. The depth
// buffer is attached afterwards, by ensure itself.
void RenderTargets::attach_colours() {
    if (copy_ == TargetCopy::Draw) {
        gl_.gen_textures(1, &msaa_color_);
        gl_.bind_texture(GL_TEXTURE_2D_MULTISAMPLE, msaa_color_);
        // GL_TRUE asks for fixed sample locations, which GL demands when a framebuffer mixes
        // multisampled textures with renderbuffers, as here with the depth buffer.
        gl_.tex_image_2d_multisample(GL_TEXTURE_2D_MULTISAMPLE, samples_, GL_RGBA8, size_.x, size_.y, GL_TRUE);
        gl_.bind_texture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        gl_.bind_framebuffer(GL_FRAMEBUFFER, msaa_fbo_);
        gl_.framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, msaa_color_, 0);

        gl_.gen_textures(1, &resolve_color_);
        gl_.bind_texture(GL_TEXTURE_2D, resolve_color_);
        gl_.tex_image_2d(GL_TEXTURE_2D, 0, GL_RGBA8, size_.x, size_.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The default minifying filter reads mipmaps, which this texture lacks; without a plain
        // filter it would count as incomplete.
        gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl_.bind_texture(GL_TEXTURE_2D, 0);
        gl_.bind_framebuffer(GL_FRAMEBUFFER, resolve_fbo_);
        gl_.framebuffer_texture_2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolve_color_, 0);
        return;
    }
    gl_.gen_renderbuffers(1, &msaa_color_);
    gl_.bind_renderbuffer(GL_RENDERBUFFER, msaa_color_);
    gl_.renderbuffer_storage_multisample(GL_RENDERBUFFER, samples_, GL_RGBA8, size_.x, size_.y);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, msaa_fbo_);
    gl_.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color_);

    gl_.gen_renderbuffers(1, &resolve_color_);
    gl_.bind_renderbuffer(GL_RENDERBUFFER, resolve_color_);
    gl_.renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, size_.x, size_.y);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, resolve_fbo_);
    gl_.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color_);
}

// An empty size is raised to 1 x 1 so that the buffers can still be made. When the size is
// unchanged the buffers are kept and wanted_samples is not looked at.
bool RenderTargets::ensure(glm::ivec2 size, int wanted_samples) {
    size = glm::max(size, glm::ivec2(1, 1));
    if (size == size_ && msaa_fbo_ != 0) return true;
    release();
    GLint max_samples = 0;
    gl_.get_integerv(GL_MAX_SAMPLES, &max_samples);
    // Asking for more samples than the driver offers is a GL error: 4 wanted with a maximum of 2
    // gives 2.
    samples_ = std::clamp(wanted_samples, 0, static_cast<int>(max_samples));
    // A multisampled texture holds at least one sample.
    if (copy_ == TargetCopy::Draw) samples_ = std::max(samples_, 1);
    size_ = size;

    gl_.gen_framebuffers(1, &msaa_fbo_);
    gl_.gen_framebuffers(1, &resolve_fbo_);
    attach_colours();
    gl_.gen_renderbuffers(1, &msaa_depth_);
    gl_.bind_renderbuffer(GL_RENDERBUFFER, msaa_depth_);
    // Depth only: nothing draws with a stencil, and software rasterisers pay to keep one on every
    // depth write.
    gl_.renderbuffer_storage_multisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, size.x, size.y);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, msaa_fbo_);
    gl_.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth_);
    const bool msaa_ok = gl_.check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_.bind_framebuffer(GL_FRAMEBUFFER, resolve_fbo_);
    const bool resolve_ok = gl_.check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_.bind_framebuffer(GL_FRAMEBUFFER, 0);
    // Releasing resets size() to 0 x 0, which Renderer::present and Renderer::read_pixels take to
    // mean that there is no picture.
    if (!msaa_ok || !resolve_ok) {
        release();
        return false;
    }
    if (copy_ == TargetCopy::Draw) {
        // The sample count changes only with the targets.
        gl_.use_program(resolve_program_->id());
        gl_.uniform1i(resolve_samples_uniform_, samples_);
        gl_.use_program(0);
    }
    ++generation_;
    return true;
}

void RenderTargets::bind_for_drawing() {
    gl_.bind_framebuffer(GL_FRAMEBUFFER, msaa_fbo_);
    gl_.viewport(0, 0, size_.x, size_.y);
}

// Call with the destination framebuffer bound. Depth test, blending, culling and scissoring are
// switched off because each could drop or alter pixels, and they stay off afterwards. The program
// also stays in use, so later drawing must select its own.
void RenderTargets::draw_copy(const ShaderProgram& program, GLenum target, GLuint texture, glm::ivec2 view) {
    gl_.viewport(0, 0, view.x, view.y);
    gl_.disable(GL_DEPTH_TEST);
    gl_.disable(GL_BLEND);
    gl_.disable(GL_CULL_FACE);
    gl_.disable(GL_SCISSOR_TEST);
    gl_.use_program(program.id());
    gl_.active_texture(GL_TEXTURE0);
    gl_.bind_texture(target, texture);
    gl_.bind_vertex_array(empty_vao_);
    // Vertex numbers 0, 1 and 2 give corners (0,0), (2,0) and (0,2), placed at (-1,-1), (3,-1) and
    // (-1,3) in clip space. One triangle thus covers the view, with uv running from 0 to 1 across
    // it.
    gl_.draw_arrays(GL_TRIANGLES, 0, 3);
    gl_.bind_vertex_array(0);
    gl_.bind_texture(target, 0);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTargets::resolve() {
    if (copy_ == TargetCopy::Draw) {
        gl_.bind_framebuffer(GL_FRAMEBUFFER, resolve_fbo_);
        draw_copy(*resolve_program_, GL_TEXTURE_2D_MULTISAMPLE, msaa_color_, size_);
        return;
    }
    gl_.bind_framebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
    gl_.bind_framebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
    // A resolving blit needs equal source and destination rectangles, so any stretching waits for
    // present.
    gl_.blit_framebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTargets::present(glm::ivec2 window_size) {
    // Sizes match except for a frame around a resize, when stretching beats a torn edge.
    const GLint filter = size_ == window_size ? GL_NEAREST : GL_LINEAR;
    if (copy_ == TargetCopy::Draw) {
        gl_.bind_texture(GL_TEXTURE_2D, resolve_color_);
        // The filter lives in the texture, and an earlier call may have left the other one, so it
        // is set each time.
        gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl_.tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        gl_.bind_framebuffer(GL_FRAMEBUFFER, 0);
        draw_copy(*present_program_, GL_TEXTURE_2D, resolve_color_, window_size);
        return;
    }
    gl_.bind_framebuffer(GL_READ_FRAMEBUFFER, resolve_fbo_);
    gl_.bind_framebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl_.blit_framebuffer(0, 0, size_.x, size_.y, 0, 0, window_size.x, window_size.y, GL_COLOR_BUFFER_BIT, filter);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, 0);
}

// Changes only the read binding; the caller puts framebuffer 0 back, as Renderer::read_pixels
// does.
void RenderTargets::bind_resolved_for_reading() { gl_.bind_framebuffer(GL_READ_FRAMEBUFFER, resolve_fbo_); }

}  // namespace engine
