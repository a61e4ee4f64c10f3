/*
 * Draws frames without a visible window by pairing an offscreen SdlGlWindow with a Renderer, then
 * reads them back as an image or a PNG. Rendering and reading first make the view's own context
 * current, so another window's context may have been current in between.
 */
#include "engine/app/sdl_offscreen_view.h"

#include "engine/render/png_file.h"

namespace engine {

std::unique_ptr<SdlOffscreenView> SdlOffscreenView::create(glm::ivec2 size, FontLibrary& fonts, std::string* error,
                                                           GlFlavor flavor) {
    std::unique_ptr<SdlOffscreenView> view(new SdlOffscreenView());
    GlWindowConfig config;
    config.title = "offscreen";
    // The pbuffer behind the window is never drawn to: frames go to the renderer's own targets.
    config.size = {64, 64};
    config.offscreen = true;
    config.flavor = flavor;
    view->window_ = SdlGlWindow::create(config, error);
    if (!view->window_) return nullptr;
    view->renderer_ = Renderer::create(SDL_GL_GetProcAddress, view->window_->is_es(), fonts, error);
    if (!view->renderer_) return nullptr;
    view->size_ = size;
    return view;
}

// The renderer goes first, with its context current, because the window owns that context. window_
// is null if create() failed to open it.
SdlOffscreenView::~SdlOffscreenView() {
    if (window_) window_->make_current();
    renderer_.reset();
    window_.reset();
}

bool SdlOffscreenView::render(const Frame3D& scene, const DrawList& ui) {
    window_->make_current();
    return renderer_->render(scene, ui, size_);
}

std::shared_ptr<Image> SdlOffscreenView::read_pixels() {
    window_->make_current();
    return renderer_->read_pixels();
}

// Returns false without writing when there is no image.
bool SdlOffscreenView::save_png(const std::string& path) {
    const auto pixels = read_pixels();
    return pixels && PngFile::write(*pixels, path);
}

}  // namespace engine
