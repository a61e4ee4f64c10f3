/*
 * Opens an SDL window with a GL context, on screen or on SDL's offscreen driver, trying desktop GL
 * before GLES when both are allowed. create() fills the object step by step, and the destructor
 * undoes just the steps its fields record, so an early return also cleans up a half-built window.
 * The other methods use the handles that a successful create() leaves set.
 */
#include "engine/app/sdl_gl_window.h"

#include <cstring>

namespace engine {

namespace {

constexpr const char* OFFSCREEN_DRIVER = "offscreen";

void request_context(bool es) {
    // Clears what an earlier attempt or other code set, so the GLES try starts from SDL's
    // defaults.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Depth and multisampling live in the renderer's own targets; the window only shows the result.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

std::unique_ptr<SdlGlWindow> SdlGlWindow::create(const GlWindowConfig& config, std::string* error) {
    std::unique_ptr<SdlGlWindow> w(new SdlGlWindow());
    if (config.offscreen) {
        // SDL picks its driver when video first starts; a later init only adds a reference, so the
        // hint below would come too late.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            const char* current = SDL_GetCurrentVideoDriver();
            if (current == nullptr || std::strcmp(current, OFFSCREEN_DRIVER) != 0) {
                if (error) *error = std::string("video already runs on another driver: ") + (current ? current : "?");
                return nullptr;
            }
        }
        // Overrides SDL_VIDEODRIVER from the environment: offscreen was asked for explicitly.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, OFFSCREEN_DRIVER, SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // Set only after the init succeeded, so the destructor never gives back a reference that was
    // not taken.
    w->video_started_ = true;

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    std::string failures;
    // Auto tries both passes, desktop first; Desktop skips the second and Es the first. Each
    // failed try adds its reason to `failures`, so the final error names them all.
    for (bool es : {false, true}) {
        if (es && config.flavor == GlFlavor::Desktop) continue;
        if (!es && config.flavor == GlFlavor::Es) continue;
        // The pixel format is chosen with the window, so a fallback needs a new window.
        request_context(es);
        w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      config.size.x, config.size.y, flags);
        if (w->window_ == nullptr) {
            failures += std::string(es ? " [GLES 3.0 window] " : " [GL 3.3 window] ") + SDL_GetError();
            continue;
        }
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_ != nullptr) {
            w->es_ = es;
            break;
        }
        failures += std::string(es ? " [GLES 3.0 context] " : " [GL 3.3 core context] ") + SDL_GetError();
        // The next pass overwrites window_, so this one must go first; the null keeps the
        // destructor from destroying it twice if no pass follows.
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
    }
    if (w->context_ == nullptr) {
        if (error) *error = "no GL context:" + failures;
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    return w;
}

// Releases in reverse order of creation: context, window, then the video reference.
SdlGlWindow::~SdlGlWindow() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (video_started_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last SDL user out frees SDL's own state (hints, event queues) too.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
}

glm::ivec2 SdlGlWindow::window_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

// Differs from window_size() on high-DPI displays: 540x960 points at a scale of 2 give 1080x1920
// pixels.
glm::ivec2 SdlGlWindow::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void SdlGlWindow::make_current() { SDL_GL_MakeCurrent(window_, context_); }

void SdlGlWindow::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
