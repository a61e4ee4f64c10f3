#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/image/image.h"
#include "engine/render/font_library.h"
#include "engine/render/frame.h"
#include "engine/render/gl_loader.h"
#include "engine/render/render_stats.h"
#include "engine/render/target_copy.h"
#include "engine/ui/draw_list.h"

namespace engine {

class GlApi;
class RenderTargets;
class TextureCache;
class SceneRenderer;
class UiRenderer;

// The GL renderer: a frame's 3D items, then its interface, into a multisampled target that is
// resolved once per frame. Needs a current GL 3.3 core or GLES 3.0 context for its whole life.
class Renderer {
public:
    // `copy` chooses how frames are resolved and presented; by default a software GL draws the
    // copies and a GPU blits them.
    static std::unique_ptr<Renderer> create(GlProcLoader loader, bool gles, FontLibrary& fonts, std::string* error,
                                            std::optional<TargetCopy> copy = std::nullopt);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws at `size` pixels; the targets follow the size. False when they cannot be made.
    bool render(const Frame3D& scene, const DrawList& ui, glm::ivec2 size);
    // Copies the last frame to the window's framebuffer.
    void present(glm::ivec2 window_size);
    // The last frame, RGBA, top row first.
    std::shared_ptr<Image> read_pixels();
    // Waits until the GPU has finished every queued command (for timing).
    void finish();

    const RenderStats& stats() const { return stats_; }
    glm::ivec2 size() const;
    int samples() const;
    int target_generation() const;  // grows each time the targets are rebuilt
    TargetCopy target_copy() const;
    std::size_t cached_textures() const;
    // Drops every uploaded image; they upload again when next drawn.
    void release_textures();
    const std::string& description() const { return description_; }  // GL version and renderer

    static constexpr int WANTED_SAMPLES = 4;
    static constexpr int TEXTURE_KEEP_FRAMES = 600;

private:
    Renderer() = default;

    std::unique_ptr<GlApi> gl_;
    std::unique_ptr<RenderTargets> targets_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    RenderStats stats_;
    std::string description_;
};

}  // namespace engine
