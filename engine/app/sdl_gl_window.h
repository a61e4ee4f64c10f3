#pragma once

#include <memory>
#include <string>

#include <SDL.h>
#include <glm/vec2.hpp>

namespace engine {

enum class GlFlavor {
    Auto,     // GL 3.3 core, else GLES 3.0
    Desktop,  // GL 3.3 core only
    Es,       // GLES 3.0 only
};

struct GlWindowConfig {
    std::string title = "Kelbix 3D";
    glm::ivec2 size{540, 960};  // window points
    // SDL's offscreen video driver: a hidden window on an EGL pbuffer, no display server needed.
    bool offscreen = false;
    GlFlavor flavor = GlFlavor::Auto;
};

// An SDL window with a current GL context. Owns a reference on SDL's video subsystem.
class SdlGlWindow {
public:
    static std::unique_ptr<SdlGlWindow> create(const GlWindowConfig& config, std::string* error);
    ~SdlGlWindow();
    SdlGlWindow(const SdlGlWindow&) = delete;
    SdlGlWindow& operator=(const SdlGlWindow&) = delete;

    SDL_Window* window() const { return window_; }
    bool is_es() const { return es_; }
    glm::ivec2 window_size() const;    // points
    glm::ivec2 drawable_size() const;  // pixels: the view size
    void make_current();
    void swap();

private:
    SdlGlWindow() = default;

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool es_ = false;
    bool video_started_ = false;
};

}  // namespace engine
