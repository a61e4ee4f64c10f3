#include "engine/app/sdl_app.h"

#include <algorithm>

#include "engine/render/png_file.h"

namespace engine {

std::unique_ptr<SdlApp> SdlApp::create(const AppConfig& config, std::string* error) {
    auto fonts = FontLibrary::create(config.font_family, error);
    if (!fonts) return nullptr;
    GlWindowConfig window_config;
    window_config.title = config.title;
    window_config.size = config.window_size;
    window_config.offscreen = config.offscreen;
    window_config.flavor = config.flavor;
    auto window = SdlGlWindow::create(window_config, error);
    if (!window) return nullptr;
    auto renderer = Renderer::create(SDL_GL_GetProcAddress, window->is_es(), *fonts, error);
    if (!renderer) return nullptr;

    std::unique_ptr<SdlApp> app(new SdlApp(window->drawable_size()));
    app->config_ = config;
    app->fonts_ = std::move(fonts);
    app->measurer_ = std::make_unique<FontTextMeasurer>(*app->fonts_);
    app->window_ = std::move(window);
    app->renderer_ = std::move(renderer);
    app->translator_.set_metrics(app->window_->window_size(), app->window_->drawable_size());
    if (config.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    // Text input stays off until a text field asks for it, or phones would show their keyboard.
    SDL_StopTextInput();
    app->last_counter_ = SDL_GetPerformanceCounter();
    return app;
}

SdlApp::~SdlApp() {
    // The renderer's GL objects go while the context still exists.
    renderer_.reset();
    window_.reset();
}

void SdlApp::set_text_input(bool on) {
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlApp::poll() {
    events_.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            quit_ = true;
            continue;
        }
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                quit_ = true;
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                const glm::ivec2 view = window_->drawable_size();
                translator_.set_metrics(window_->window_size(), view);
                events_.emplace_back(std::in_place_type<ResizeEvent>, ResizeEvent{view});
            }
            continue;
        }
        translator_.translate(event, events_);
    }
}

bool SdlApp::step() {
    if (!quit_) poll();
    if (quit_) {
        if (!quit_reported_ && hooks().on_quit) hooks().on_quit();
        quit_reported_ = true;
        return false;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed = static_cast<double>(now - last_counter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_counter_ = now;
    loop_.run_frame(events_, std::clamp(elapsed, 0.0, config_.max_frame_seconds));
    const bool wants_text = hooks().wants_text_input && hooks().wants_text_input();
    if (wants_text != text_input_on_) {
        set_text_input(wants_text);
        text_input_on_ = wants_text;
    }
    const glm::ivec2 view = loop_.view_size();
    if (renderer_->render(loop_.scene(), loop_.ui(), view)) {
        renderer_->present(window_->drawable_size());
        window_->swap();
    }
    return true;
}

void SdlApp::run() {
    while (step()) {
    }
}

bool SdlApp::save_screenshot(const std::string& path) {
    const auto pixels = renderer_->read_pixels();
    return pixels && PngFile::write(*pixels, path);
}

}  // namespace engine
