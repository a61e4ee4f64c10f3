#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/app/sdl_gl_window.h"
#include "engine/render/font_library.h"
#include "engine/render/renderer.h"

namespace engine {

// A renderer with no visible window, for the QA driver and the render tests: SDL's offscreen
// video driver gives an EGL context on Mesa without any display server. It draws frames of any
// size into its own targets and reads them back.
class SdlOffscreenView {
public:
    static std::unique_ptr<SdlOffscreenView> create(glm::ivec2 size, FontLibrary& fonts, std::string* error,
                                                    GlFlavor flavor = GlFlavor::Auto);
    ~SdlOffscreenView();
    SdlOffscreenView(const SdlOffscreenView&) = delete;
    SdlOffscreenView& operator=(const SdlOffscreenView&) = delete;

    glm::ivec2 size() const { return size_; }
    // The next frames draw at this size.
    void resize(glm::ivec2 size) { size_ = size; }

    bool render(const Frame3D& scene, const DrawList& ui);
    // The last rendered frame, RGBA, top row first.
    std::shared_ptr<Image> read_pixels();
    bool save_png(const std::string& path);

    Renderer& renderer() { return *renderer_; }
    bool is_es() const { return window_->is_es(); }

private:
    SdlOffscreenView() = default;

    std::unique_ptr<SdlGlWindow> window_;
    std::unique_ptr<Renderer> renderer_;
    glm::ivec2 size_{0, 0};
};

}  // namespace engine
