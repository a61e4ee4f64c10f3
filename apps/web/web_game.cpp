#include "apps/web/web_game.h"

#include <emscripten.h>

#include "engine/audio/sdl_audio_device.h"

namespace kelbix {

namespace {

// The page's own origin: the page is served by the account service, so the game talks to it
// without crossing origins.
EM_JS(char*, kelbix_page_origin, (), {
    const origin = window.location.origin;
    const size = lengthBytesUTF8(origin) + 1;
    const text = _malloc(size);
    stringToUTF8(origin, text, size);
    return text;
});

// Hands the page's script the game it talks to.
EM_JS(void, kelbix_install_page, (kelbix::WebGame* game), { Module.kelbixInstall(game); });

EM_JS(void, kelbix_first_frame, (), { Module.kelbixFirstFrame(); });

std::string page_origin() {
    char* text = kelbix_page_origin();
    std::string origin = text;
    std::free(text);
    return origin;
}

std::string dump(const nlohmann::ordered_json& answer) {
    // Bytes that are not UTF-8 (an unknown command, say) are replaced rather than thrown on.
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_wait_command(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line.compare(first, 9, "wait_idle") == 0 &&
           (line.size() == first + 9 || line[first + 9] == ' ' || line[first + 9] == '\t');
}

}  // namespace

bool WebGame::start(std::string* error) {
    engine::AppConfig config;
    config.title = "Kelbix 3D";
    // A size no page has: SDL then takes the canvas's own CSS size (the viewport) as the window's
    // and follows it through resizes and turns of the phone.
    config.window_size = {1, 1};
    config.flavor = engine::GlFlavor::Es;
    config.font_family = FONT_PATH;
    // The browser calls each frame; blocking in one would stop the page.
    config.wait_for_events = false;
    app_ = engine::SdlApp::create(config, error);
    if (!app_) return false;
    images_ = std::make_unique<engine::WebPackagedImages>(decoder_, CONTENT_ROOT, CONTENT_URL);

    GameHost::Options options;
    options.images = images_.get();
    options.view_size_px = glm::vec2(app_->view_size());
    options.text = &app_->text_measurer();
    options.content_root = CONTENT_ROOT;
    options.user_dir = USER_DIR;
    options.service_origin = page_origin();
    options.http = &http_;
    options.os = &os_;
    options.files_changed = [this] { storage_.request(); };
    options.threads = false;
    // The page's audio starts with the player's first tap; until then, and without an output,
    // the game plays silently.
    audio_ = engine::SdlAudioDevice::open();
    options.audio = audio_.get();
    host_ = std::make_unique<GameHost>(options);
    host_->attach(app_->hooks());
    host_->start();
    driver_ = std::make_unique<Driver>(*host_);

    loop_ = std::make_unique<engine::WebMainLoop>(*app_);
    loop_->start([this] { after_frame(); });
    kelbix_install_page(this);
    return true;
}

void WebGame::after_frame() {
    if (first_frame_drawn_) return;
    first_frame_drawn_ = true;
    kelbix_first_frame();
}

const std::string& WebGame::command(const std::string& line) {
    waiting_ = false;
    if (is_wait_command(line)) {
        const auto answer = driver_->begin_wait_idle(line);
        waiting_ = !answer;
        answer_ = answer ? dump(*answer) : std::string();
    } else {
        answer_ = dump(driver_->execute(line));
    }
    loop_->wake();
    return answer_;
}

const std::string& WebGame::poll() {
    answer_.clear();
    if (!waiting_) return answer_;
    if (const auto answer = driver_->poll_wait_idle()) {
        waiting_ = false;
        answer_ = dump(*answer);
        loop_->wake();
    }
    return answer_;
}

const std::string& WebGame::frame_stats() {
    const engine::WebMainLoop::Stats s = loop_->take_stats();
    answer_ = dump({{"frames_run", s.frames_run},
                    {"frames_rested", s.frames_rested},
                    {"busy_ms_mean", s.frames_run > 0 ? s.busy_ms_total / static_cast<double>(s.frames_run) : 0.0},
                    {"busy_ms_max", s.busy_ms_max}});
    return answer_;
}

}  // namespace kelbix

// The page's script reaches the game through these two, with the pointer it was given.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kelbix_command(kelbix::WebGame* game, const char* line) {
    return game->command(line).c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* kelbix_poll(kelbix::WebGame* game) { return game->poll().c_str(); }

extern "C" EMSCRIPTEN_KEEPALIVE const char* kelbix_frame_stats(kelbix::WebGame* game) {
    return game->frame_stats().c_str();
}
