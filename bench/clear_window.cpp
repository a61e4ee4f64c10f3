// The least a window can do before its first frame: open, clear once, swap. The start-up benchmark
// times the game against it, so the figure says what the game adds to the system's own cost.
#include <cstdio>
#include <string>

#include <SDL.h>
#include <SDL_opengl.h>

#include "engine/app/sdl_gl_window.h"

int main(int, char**) {
    engine::GlWindowConfig config;
    config.size = {540, 960};
    std::string error;
    auto window = engine::SdlGlWindow::create(config, &error);
    if (!window) {
        std::fprintf(stderr, "clear_window: %s\n", error.c_str());
        return 1;
    }
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    using Finish = void (*)();
    const auto clear_color = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    const auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    const auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));
    if (!clear_color || !clear || !finish) return 1;
    clear_color(0.2f, 0.3f, 0.4f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT);
    window->swap();
    finish();
    std::printf("first frame\n");
    std::fflush(stdout);
    return 0;
}
