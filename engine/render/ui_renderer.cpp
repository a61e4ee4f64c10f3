/*
 * Turns a list of UI commands into textured triangles and draws them in list order. draw() sets
 * the GL state, then each command appends quads to vertices_, and flush() uploads and draws what
 * has gathered. The pending vertices share one clip, one image texture and one state of the glyph
 * atlas, so whatever changes one of these must flush first. init() has to succeed before the first
 * draw().
 */
#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

namespace {

// Positions arrive in pixels with y downwards and leave in clip space with y upwards. In a view
// 800 wide, x = 200 becomes 200 / 800 * 2 - 1 = -0.5; y = 0 becomes 1, the top edge.
constexpr const char* VERTEX_SHADER = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec2 a_half_size;
layout(location = 3) in vec2 a_shape;
layout(location = 4) in vec4 a_fill;
layout(location = 5) in vec4 a_border;
layout(location = 6) in vec2 a_uv;
layout(location = 7) in float a_mode;

uniform vec2 u_view_size;

out vec2 v_local;
out vec2 v_half_size;
out vec2 v_shape;
out vec4 v_fill;
out vec4 v_border;
out vec2 v_uv;
out float v_mode;

void main() {
    v_local = a_local;
    v_half_size = a_half_size;
    v_shape = a_shape;
    v_fill = a_fill;
    v_border = a_border;
    v_uv = a_uv;
    v_mode = a_mode;
    gl_Position = vec4(a_pos.x / u_view_size.x * 2.0 - 1.0, 1.0 - a_pos.y / u_view_size.y * 2.0, 0.0, 1.0);
}
)";

// Output is premultiplied. Panels: the signed distance to a rounded box gives a one-pixel
// antialiased edge both outside and at the border's inner edge.
constexpr const char* FRAGMENT_SHADER = R"(
precision highp float;

in vec2 v_local;
in vec2 v_half_size;
in vec2 v_shape;
in vec4 v_fill;
in vec4 v_border;
in vec2 v_uv;
in float v_mode;

uniform sampler2D u_atlas;
uniform sampler2D u_image;

out vec4 o_color;

float rounded_box(vec2 p, vec2 half_size, float radius) {
    vec2 q = abs(p) - half_size + vec2(radius);
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
    if (v_mode < 0.5) {
        float radius = clamp(v_shape.x, 0.0, min(v_half_size.x, v_half_size.y));
        float d = rounded_box(v_local, v_half_size, radius);
        float outer = clamp(0.5 - d, 0.0, 1.0);
        float inner = v_shape.y > 0.0 ? clamp(0.5 - (d + v_shape.y), 0.0, 1.0) : outer;
        float border_cover = max(outer - inner, 0.0);
        vec3 rgb = v_fill.rgb * v_fill.a * inner + v_border.rgb * v_border.a * border_cover;
        float a = v_fill.a * inner + v_border.a * border_cover;
        o_color = vec4(rgb, a);
    } else if (v_mode < 1.5) {
        float a = texture(u_atlas, v_uv).r * v_fill.a;
        o_color = vec4(v_fill.rgb * a, a);
    } else {
        vec4 c = texture(u_image, v_uv) * v_fill;
        o_color = vec4(c.rgb * c.a, c.a);
    }
}
)";

}  // namespace

// The GL table, the fonts and the texture cache are held by reference and must outlive the
// renderer.
UiRenderer::UiRenderer(GlApi& gl, FontLibrary& fonts, TextureCache& textures)
    : gl_(gl), fonts_(fonts), textures_(textures), atlas_(gl, fonts) {}

// The program is not deleted here: program_ does that in its own destructor. The GL context must
// still be current.
UiRenderer::~UiRenderer() {
    if (vao_ != 0) gl_.delete_vertex_arrays(1, &vao_);
    if (buffer_ != 0) gl_.delete_buffers(1, &buffer_);
}

bool UiRenderer::init(std::string* error) {
    if (!program_.build(gl_, VERTEX_SHADER, FRAGMENT_SHADER, error)) return false;
    u_view_size_ = program_.uniform("u_view_size");
    u_atlas_ = program_.uniform("u_atlas");
    u_image_ = program_.uniform("u_image");
    gl_.gen_vertex_arrays(1, &vao_);
    gl_.bind_vertex_array(vao_);
    gl_.gen_buffers(1, &buffer_);
    // The buffer has to be bound before the attribute pointers are set, because the vertex array
    // records the buffer bound at each of those calls.
    gl_.bind_buffer(GL_ARRAY_BUFFER, buffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // Location, number of floats and byte offset for each attribute. The locations and counts must
    // match the layout lines of VERTEX_SHADER, and the offsets follow Vertex, so a change to one
    // of the three needs the others changed too.
    const struct {
        GLuint location;
        GLint count;
        std::size_t offset;
    } attributes[] = {
        {0, 2, offsetof(Vertex, pos)},       {1, 2, offsetof(Vertex, local)},  {2, 2, offsetof(Vertex, half_size)},
        {3, 2, offsetof(Vertex, shape)},     {4, 4, offsetof(Vertex, fill)},   {5, 4, offsetof(Vertex, border)},
        {6, 2, offsetof(Vertex, uv)},        {7, 1, offsetof(Vertex, mode)},
    };
    for (const auto& a : attributes) {
        gl_.enable_vertex_attrib_array(a.location);
        gl_.vertex_attrib_pointer(a.location, a.count, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(a.offset));
    }
    gl_.bind_vertex_array(0);
    return true;
}

// Appends two triangles that share the diagonal from (x0, y0) to (x1, y1). Position, local and uv
// are set per corner; the rest is copied from `proto` and so stays constant across the quad.
void UiRenderer::push_quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                           const Vertex& proto) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                                 {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
    for (const auto& c : corners) {
        Vertex v = proto;
        v.pos[0] = c[0];
        v.pos[1] = c[1];
        v.local[0] = c[0] - cx;
        v.local[1] = c[1] - cy;
        v.uv[0] = c[2];
        v.uv[1] = c[3];
        vertices_.push_back(v);
    }
}

void UiRenderer::add_rect(const UiRectCmd& cmd) {
    if (cmd.rect.w <= 0.0f || cmd.rect.h <= 0.0f) return;
    Vertex proto{};
    // The true half size, without the margin added below. For x = 10 and w = 20 the quad runs from
    // 9 to 31 and local.x from -11 to 11, while half_size.x is 10; the shader thus finds the edge
    // one pixel inside the quad.
    proto.half_size[0] = cmd.rect.w * 0.5f;
    proto.half_size[1] = cmd.rect.h * 0.5f;
    proto.shape[0] = cmd.radius;
    proto.shape[1] = cmd.border_width;
    std::copy(&cmd.fill[0], &cmd.fill[0] + 4, proto.fill);
    std::copy(&cmd.border[0], &cmd.border[0] + 4, proto.border);
    proto.mode = 0.0f;
    // One pixel of margin leaves room for the antialiased edge.
    push_quad(cmd.rect.x - 1.0f, cmd.rect.y - 1.0f, cmd.rect.x + cmd.rect.w + 1.0f, cmd.rect.y + cmd.rect.h + 1.0f,
              0, 0, 0, 0, proto);
}

// Lays the text out and appends one quad per visible glyph, with uv taken from the glyph's place
// in the atlas. May flush midway when the atlas can't supply a glyph.
void UiRenderer::add_text(const UiTextCmd& cmd, RenderStats& stats) {
    const TextLayout layout = fonts_.layout(cmd.text, cmd.font_px);
    Vertex proto{};
    std::copy(&cmd.color[0], &cmd.color[0] + 4, proto.fill);
    proto.mode = 1.0f;
    // Whole-pixel pens keep the glyph masks unresampled.
    const float left = std::round(cmd.origin.x);
    const float baseline = std::round(cmd.origin.y) + static_cast<float>(layout.ascent);
    // Turns atlas pixels into texture coordinates; only valid for the present atlas size.
    float inv = 1.0f / static_cast<float>(atlas_.size());
    for (const PlacedGlyph& g : layout.glyphs) {
        const GlyphAtlas::Glyph* glyph = atlas_.find(g.face, layout.px, g.codepoint);
        if (glyph == nullptr) {
            // The pending quads point at glyph places in the atlas as it is now, so they must be
            // drawn before clear() gives those places up.
            flush(stats);
            atlas_.clear();
            inv = 1.0f / static_cast<float>(atlas_.size());  // it may have grown
            glyph = atlas_.find(g.face, layout.px, g.codepoint);
            if (glyph == nullptr) continue;  // larger than the whole atlas
        }
        // Nothing to draw for a glyph without pixels, such as a space.
        if (glyph->w == 0 || glyph->h == 0) continue;
        const float x0 = left + static_cast<float>(g.x + glyph->dx);
        const float y0 = baseline + static_cast<float>(glyph->dy);
        push_quad(x0, y0, x0 + static_cast<float>(glyph->w), y0 + static_cast<float>(glyph->h),
                  static_cast<float>(glyph->x) * inv, static_cast<float>(glyph->y) * inv,
                  static_cast<float>(glyph->x + glyph->w) * inv, static_cast<float>(glyph->y + glyph->h) * inv, proto);
    }
}

void UiRenderer::add_image(const UiImageCmd& cmd, RenderStats& stats) {
    // An upload in here binds the new texture to the active unit, which is unit 0, in place of the
    // atlas; flush() binds the atlas again before it draws.
    const GLuint texture = textures_.get(cmd.image);
    if (texture == 0 || cmd.rect.w <= 0.0f || cmd.rect.h <= 0.0f) return;
    // Panels and text don't sample the image texture, so they can share a batch with any image.
    // Only a second, different image splits it.
    if (texture != image_) {
        // Must come before image_ changes, since flush() binds image_ for the vertices already
        // waiting.
        flush(stats);
        image_ = texture;
    }
    Vertex proto{};
    std::copy(&cmd.tint[0], &cmd.tint[0] + 4, proto.fill);
    proto.mode = 2.0f;
    // The uv range 0 to 1 stretches the whole image over the rect; the first row of pixels lands
    // at the top.
    push_quad(cmd.rect.x, cmd.rect.y, cmd.rect.x + cmd.rect.w, cmd.rect.y + cmd.rect.h, 0, 0, 1, 1, proto);
}

// Switches the scissor box, drawing the pending vertices under the old one first. Does nothing
// when the clip stays the same, which keeps neighbouring commands in one batch.
void UiRenderer::set_clip(bool clipped, const Rect& clip, RenderStats& stats) {
    int box[4] = {0, 0, 0, 0};
    if (clipped) {
        // GL counts rows from the bottom; the clip keeps whole pixels the rect touches.
        const int x0 = static_cast<int>(std::floor(clip.x));
        const int y0 = static_cast<int>(std::floor(clip.y));
        const int x1 = static_cast<int>(std::ceil(clip.x + clip.w));
        const int y1 = static_cast<int>(std::ceil(clip.y + clip.h));
        // For a view 600 high and a clip at (10.4, 20.5) sized 100 x 50, x runs from 10 to 111 and
        // y from 20 to 71, which gives the box {10, 529, 101, 51}.
        box[0] = x0;
        box[1] = view_size_.y - y1;
        // GL rejects a negative scissor size; an inverted clip becomes an empty box that lets
        // nothing through.
        box[2] = std::max(x1 - x0, 0);
        box[3] = std::max(y1 - y0, 0);
    }
    // Two unclipped commands match whatever their clip rects hold, because the box counts only
    // while clipping is on.
    if (clipped == clip_on_ && (!clipped || std::equal(box, box + 4, clip_))) return;
    flush(stats);
    clip_on_ = clipped;
    std::copy(box, box + 4, clip_);
    if (clipped) {
        gl_.enable(GL_SCISSOR_TEST);
        gl_.scissor(box[0], box[1], box[2], box[3]);
    } else {
        gl_.disable(GL_SCISSOR_TEST);
    }
}

void UiRenderer::flush(RenderStats& stats) {
    if (vertices_.empty()) return;
    gl_.bind_buffer(GL_ARRAY_BUFFER, buffer_);
    const std::size_t bytes = vertices_.size() * sizeof(Vertex);
    // The buffer never shrinks and at least doubles when it grows, so reallocations become rare.
    // With room for 1000 bytes, a batch of 1200 gets 2000, and one of 3000 gets 3000.
    if (bytes > buffer_capacity_) {
        buffer_capacity_ = std::max(bytes, buffer_capacity_ * 2);
        gl_.buffer_data(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer_capacity_), nullptr, GL_STREAM_DRAW);
    }
    gl_.buffer_sub_data(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    // Uploads of new images bind to unit 0 too, so both units are set again per draw.
    gl_.active_texture(GL_TEXTURE1);
    gl_.bind_texture(GL_TEXTURE_2D, image_);
    // Unit 0 comes last so that it stays the active one, and a later upload disturbs the atlas
    // binding rather than the image's.
    gl_.active_texture(GL_TEXTURE0);
    gl_.bind_texture(GL_TEXTURE_2D, atlas_.texture());
    gl_.draw_arrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++stats.ui_draw_calls;
    vertices_.clear();
}

// Leaves blending, scissor, depth test and culling off and no vertex array bound; a caller that
// needs depth test or culling must enable them again. An empty list returns before any GL state is
// touched.
void UiRenderer::draw(const DrawList& list, glm::ivec2 view_size, RenderStats& stats) {
    if (list.commands.empty()) return;
    view_size_ = view_size;
    gl_.use_program(program_.id());
    gl_.uniform2f(u_view_size_, static_cast<float>(view_size.x), static_cast<float>(view_size.y));
    gl_.uniform1i(u_atlas_, 0);
    gl_.uniform1i(u_image_, 1);
    gl_.active_texture(GL_TEXTURE0);
    gl_.bind_texture(GL_TEXTURE_2D, atlas_.texture());
    gl_.bind_vertex_array(vao_);
    gl_.disable(GL_DEPTH_TEST);
    gl_.disable(GL_CULL_FACE);
    gl_.enable(GL_BLEND);
    // Fits the premultiplied shader output: the source colour already carries its alpha.
    gl_.blend_func(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // clip_on_ must agree with the real scissor state, since set_clip() skips the GL calls when it
    // sees no change.
    clip_on_ = false;
    gl_.disable(GL_SCISSOR_TEST);
    // The texture of the previous draw may have been deleted by the cache since then.
    image_ = 0;
    for (const UiCommand& command : list.commands) {
        // Comes before the command adds its vertices, so that they fall under their own clip.
        set_clip(command.clipped, command.clip, stats);
        if (const auto* rect = std::get_if<UiRectCmd>(&command.item)) {
            add_rect(*rect);
        } else if (const auto* text = std::get_if<UiTextCmd>(&command.item)) {
            add_text(*text, stats);
        } else if (const auto* image = std::get_if<UiImageCmd>(&command.item)) {
            add_image(*image, stats);
        }
        ++stats.ui_commands;
    }
    // Draws the last batch, which no later change of state would push out. It has to run before
    // scissor and blending are switched off.
    flush(stats);
    gl_.disable(GL_SCISSOR_TEST);
    gl_.disable(GL_BLEND);
    gl_.bind_vertex_array(0);
}

}  // namespace engine
