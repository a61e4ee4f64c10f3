/*
 * Owns the GL function table, the targets, the texture cache and the two renderers, and runs them
 * in a fixed order. create builds them in order of dependency and gives up at the first failure.
 * render draws the scene and then the interface into the same targets, resolves them and fills
 * stats_. present and read_pixels both take the resolved buffer, so either may follow render, in
 * any order.
 */
#include "engine/render/renderer.h"

#include <cstring>

#include "engine/render/gl_api.h"
#include "engine/render/render_targets.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/render/ui_renderer.h"

namespace engine {

namespace {

// Mesa's and Chromium's rasterisers on the processor.
bool is_software_renderer(const std::string& name) {
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::create(GlProcLoader loader, bool gles, FontLibrary& fonts, std::string* error,
                                           std::optional<TargetCopy> copy) {
    // make_unique cannot reach the private constructor. An early return below destroys the partly
    // built renderer, whose missing parts are null.
    std::unique_ptr<Renderer> r(new Renderer());
    r->gl_ = std::make_unique<GlApi>();
    if (!r->gl_->load(loader, gles, error)) return nullptr;
    GlApi& gl = *r->gl_;
    const auto text = [&](GLenum name) {
        const GLubyte* s = gl.get_string(name);
        // get_string can give null, from which a std::string must not be built.
        return s != nullptr ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    const std::string renderer = text(GL_RENDERER);
    r->description_ = text(GL_VERSION) + " | " + renderer;
    const bool software = is_software_renderer(renderer);
    r->targets_ = std::make_unique<RenderTargets>(gl, copy.value_or(software ? TargetCopy::Draw : TargetCopy::Blit));
    if (!r->targets_->init(error)) return nullptr;
    r->textures_ = std::make_unique<TextureCache>(gl, software);
    r->scene_ = std::make_unique<SceneRenderer>(gl, *r->textures_);
    if (!r->scene_->init(error)) return nullptr;
    r->ui_ = std::make_unique<UiRenderer>(gl, fonts, *r->textures_);
    if (!r->ui_->init(error)) return nullptr;
    return r;
}

// Defined here because unique_ptr needs the complete types, which the header only declares.
Renderer::~Renderer() {
    // GL objects go before the table that deletes them.
    ui_.reset();
    scene_.reset();
    textures_.reset();
    targets_.reset();
}

bool Renderer::render(const Frame3D& scene, const DrawList& ui, glm::ivec2 size) {
    stats_ = RenderStats{};
    if (!targets_->ensure(size, WANTED_SAMPLES)) return false;
    targets_->bind_for_drawing();
    scene_->draw(scene, stats_);
    // The interface gets the targets' size, not the argument, since ensure raises an empty size to
    // 1 x 1.
    ui_->draw(ui, targets_->size(), stats_);
    targets_->resolve();
    textures_->end_frame(TEXTURE_KEEP_FRAMES);
    stats_.draw_calls = stats_.scene_draw_calls + stats_.ui_draw_calls;
    stats_.cached_textures = static_cast<int>(textures_->size());
    return true;
}

void Renderer::present(glm::ivec2 window_size) {
    // The size stays 0 until the targets have been made, so presenting before the first successful
    // render does nothing.
    if (targets_->size().x > 0) targets_->present(window_size);
}

std::shared_ptr<Image> Renderer::read_pixels() {
    const glm::ivec2 s = targets_->size();
    if (s.x <= 0 || s.y <= 0) return nullptr;
    const auto row = static_cast<std::size_t>(s.x) * 4;
    std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(s.y));
    targets_->bind_resolved_for_reading();
    // Rows must arrive without padding to fit bottom_up: with an alignment of 8 left set, a row of
    // 3 pixels would take 16 bytes instead of 12 and overrun it.
    gl_->pixel_storei(GL_PACK_ALIGNMENT, 1);
    gl_->read_pixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    gl_->bind_framebuffer(GL_FRAMEBUFFER, 0);
    // GL's first row is the bottom one.
    std::vector<std::uint8_t> top_down(bottom_up.size());
    // In a picture 3 rows high, y = 0 takes GL's row 2, y = 1 row 1 and y = 2 row 0.
    for (int y = 0; y < s.y; ++y) {
        std::memcpy(top_down.data() + static_cast<std::size_t>(y) * row,
                    bottom_up.data() + static_cast<std::size_t>(s.y - 1 - y) * row, row);
    }
    return Image::make(s.x, s.y, std::move(top_down));
}

void Renderer::finish() { gl_->finish(); }

glm::ivec2 Renderer::size() const { return targets_->size(); }
int Renderer::samples() const { return targets_->samples(); }
int Renderer::target_generation() const { return targets_->generation(); }
TargetCopy Renderer::target_copy() const { return targets_->copy(); }
std::size_t Renderer::cached_textures() const { return textures_->size(); }
void Renderer::release_textures() { textures_->release_all(); }

}  // namespace engine
