// Kelbix 3D: the game in a window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <SDL.h>

#include "apps/host/game_host.h"
#include "engine/app/sdl_app.h"
#include "engine/audio/sdl_audio_device.h"
#include "engine/render/sdl_image_decoder.h"
#include "engine/net/curl_http_client.h"
#include "engine/os/system_os_services.h"

namespace {

// The per-user folder the system gives the game; "." when it has none.
std::string user_data_folder() {
    char* path = SDL_GetPrefPath("Kelbix", "Kelbix3D");
    if (!path) return ".";
    std::string folder = path;
    SDL_free(path);
    return folder;
}

}  // namespace

int main(int, char**) {
    engine::AppConfig config;
    config.title = "Kelbix 3D";
    config.window_size = {540, 960};
    const engine::SdlImageDecoder images;
    // Made before the host, so they outlive the game that holds on to them.
    engine::CurlHttpClient http;
    engine::SystemOsServices os;
    kelbix::GameHost::Options options;
    options.images = &images;
    // The window's pixel size is known only once it exists; a different one arrives as a resize.
    options.view_size_px = glm::vec2(config.window_size);
    options.content_root = KELBIX_CONTENT_ROOT;
    options.user_dir = user_data_folder();
    options.service_origin = KELBIX_SERVICE_ORIGIN;
    options.http = &http;
    options.os = &os;
    // The game starts (level, pictures, interface) while the window and its GL come up; it is
    // handed to this thread, which runs it from then on, before the window's first frame.
    std::unique_ptr<kelbix::GameHost> host;
    std::string error;
    auto app = engine::SdlApp::create(config, &error, [&](const engine::TextMeasurer& text) {
        options.text = &text;
        host = std::make_unique<kelbix::GameHost>(options);
        host->start();
    });
    if (!app) {
        host.reset();
        std::fprintf(stderr, "kelbix: %s\n", error.c_str());
        return 1;
    }
    host->attach(app->hooks());
    // Without an audio output the game plays silently.
    host->open_audio_beside([]() -> std::unique_ptr<engine::AudioDevice> { return engine::SdlAudioDevice::open(); });
    if (glm::vec2(app->view_size()) != host->view_size()) app->hooks().on_resize(app->view_size());
    // For start-up timing: one line once the first frame is on the screen, then the game ends.
    const char* first_frame_only = std::getenv("KELBIX_EXIT_AFTER_FIRST_FRAME");
    if (first_frame_only != nullptr && std::strcmp(first_frame_only, "1") == 0) {
        while (app->frames_drawn() == 0 && app->step()) {
        }
        std::printf("first frame\n");
        std::fflush(stdout);
        host.reset();
        return 0;
    }
    app->run();
    // The game goes before the window whose fonts it measures with.
    host.reset();
    return 0;
}
