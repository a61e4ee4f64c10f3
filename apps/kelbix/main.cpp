// Kelbix 3D: the game in a window.
#include <cstdio>
#include <string>

#include "apps/host/game_host.h"
#include "engine/app/sdl_app.h"
#include "engine/render/sdl_image_decoder.h"

int main(int, char**) {
    engine::AppConfig config;
    config.title = "Kelbix 3D";
    config.window_size = {540, 960};
    std::string error;
    auto app = engine::SdlApp::create(config, &error);
    if (!app) {
        std::fprintf(stderr, "kelbix: %s\n", error.c_str());
        return 1;
    }
    const engine::SdlImageDecoder images;
    kelbix::GameHost::Options options;
    options.images = &images;
    options.view_size_px = glm::vec2(app->view_size());
    options.text = &app->text_measurer();
    kelbix::GameHost host(options);
    host.attach(app->hooks());
    host.start();
    app->run();
    return 0;
}
