#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/font_library.h"
#include "engine/render/gl_api.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/render_stats.h"
#include "engine/render/shader_program.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/draw_list.h"

namespace engine {

// Draws a DrawList over the scene in painter's order. Panels, text and images share one shader
// and one vertex stream; a draw is issued only when the clip rectangle or the image changes.
class UiRenderer {
public:
    UiRenderer(GlApi& gl, FontLibrary& fonts, TextureCache& textures);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool init(std::string* error);
    void draw(const DrawList& list, glm::ivec2 view_size, RenderStats& stats);

private:
    struct Vertex {
        float pos[2];
        float local[2];      // from the rect's centre, pixels
        float half_size[2];
        float shape[2];      // corner radius, border width
        float fill[4];
        float border[4];
        float uv[2];
        float mode;          // 0 panel, 1 glyph, 2 image
    };

    void add_rect(const UiRectCmd& cmd);
    void add_text(const UiTextCmd& cmd, RenderStats& stats);
    void add_image(const UiImageCmd& cmd, RenderStats& stats);
    void push_quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const Vertex& proto);
    void set_clip(bool clipped, const Rect& clip, RenderStats& stats);
    void flush(RenderStats& stats);

    GlApi& gl_;
    FontLibrary& fonts_;
    TextureCache& textures_;
    GlyphAtlas atlas_;
    ShaderProgram program_;
    GLint u_view_size_ = -1, u_atlas_ = -1, u_image_ = -1;
    GLuint vao_ = 0;
    GLuint buffer_ = 0;
    std::size_t buffer_capacity_ = 0;
    std::vector<Vertex> vertices_;
    GLuint image_ = 0;  // the image texture of the pending vertices
    glm::ivec2 view_size_{0, 0};
    bool clip_on_ = false;
    int clip_[4] = {0, 0, 0, 0};
};

}  // namespace engine
