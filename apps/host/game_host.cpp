#include "apps/host/game_host.h"

#include <chrono>

#include "engine/net/http_client.h"

namespace kelbix {

GameHost::GameHost(Options options)
    : files_(options.files_changed), runner_(glm::ivec2(options.view_size_px)) {
    if (options.display) {
        scene_ = std::make_unique<engine::Scene>();
        platform_.scene = scene_.get();
        platform_.tweens = &tweens_;
        if (options.text) {
            ui_ = std::make_unique<engine::UiRoot>(*options.text);
            platform_.ui = ui_.get();
            platform_.text = options.text;
        }
    }
    platform_.view_size_px = options.view_size_px;
    platform_.files = &files_;
    platform_.deferred = &deferred_;
    platform_.content_root = options.content_root;
    platform_.user_dir = options.user_dir;
    platform_.service_origin = options.service_origin;
    platform_.http = options.http;
    platform_.os = options.os;
    platform_.images = options.images;
    platform_.threads = options.threads;
    main_ = std::make_unique<Main>(platform_);
    main_->sound_board.use_device(options.audio);
    attach(runner_.hooks());
}

GameHost::~GameHost() {
    // The game's records point into the scene: let the game go first.
    main_.reset();
}

void GameHost::start() { main_->_on_startup(); }

void GameHost::attach(engine::AppHooks& hooks) {
    hooks.ui_pointer = [this](const engine::PointerEvent& e) {
        if (!ui_) return false;
        main_->_layout_ui();
        return ui_->handle_pointer(e);
    };
    hooks.on_pointer = [this](const engine::PointerEvent& e, const engine::InputState& input) {
        platform_.input = input;
        // Without a world there is nothing on the screen to point at.
        if (scene_) main_->_on_pointer_event(e);
    };
    hooks.on_key = [this](const engine::KeyEvent& e) {
        if (!ui_) return;
        // Tab scrolls the focus into view, which needs the layout of the current view size.
        main_->_layout_ui();
        ui_->handle_key(e);
    };
    hooks.on_text = [this](const engine::TextEvent& e) {
        if (ui_) ui_->handle_text(e);
    };
    hooks.on_resize = [this](glm::ivec2 size) {
        platform_.view_size_px = glm::vec2(size);
        main_->_on_viewport_resized();
    };
    hooks.advance_tweens = [this](double seconds) { tweens_.advance(seconds); };
    hooks.wants_text_input = [this] { return ui_ && ui_->wants_text_input(); };
    hooks.run_deferred = [this] {
        adopt_opened_audio();
        deferred_.run();
    };
    hooks.deliver_http = [this] {
        if (platform_.http) platform_.http->deliver();
    };
    hooks.animating = [this] { return tweens_.running_count() > 0 || !deferred_.empty(); };
    hooks.work_pending = [this] {
        // Requests on the network thread, and the game's own jobs (a pack being unpacked).
        return (platform_.http != nullptr && platform_.http->in_flight() > 0) || main_->_has_background_work() ||
               audio_opening_.valid();
    };
    hooks.free_removed = [this] {
        if (scene_) scene_->end_frame();
        if (ui_) ui_->end_frame();
    };
    // The game's view size changes only through on_resize: a second loop driving the same game
    // (the page's QA commands) must not put back a size it never heard change.
    hooks.build_frame = [this](engine::Frame3D& scene, engine::DrawList& ui, glm::ivec2 size) {
        if (scene_) scene_->build_frame(scene, glm::vec2(size));
        if (ui_) {
            main_->_layout_ui();
            ui_->draw(ui);
        }
    };
}

void GameHost::open_audio_beside(std::function<std::unique_ptr<engine::AudioDevice>()> open) {
    audio_opening_ = std::async(std::launch::async, [open = std::move(open)] {
        std::unique_ptr<engine::AudioDevice> device = open();
        if (device) SoundBoard::prepare_device(*device);
        return device;
    });
}

void GameHost::adopt_opened_audio() {
    if (!audio_opening_.valid() ||
        audio_opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    audio_ = audio_opening_.get();
    if (audio_) main_->sound_board.use_device(audio_.get(), true);
}

void GameHost::pointer(const engine::PointerEvent& event) {
    runner_.queue(event);
    runner_.run_frame(0.0);
}

void GameHost::key(const engine::KeyEvent& event) {
    runner_.queue(event);
    runner_.run_frame(0.0);
}

void GameHost::text(const engine::TextEvent& event) {
    runner_.queue(event);
    runner_.run_frame(0.0);
}

void GameHost::resize(glm::vec2 view_size_px) {
    runner_.resize(glm::ivec2(view_size_px));
    runner_.run_frame(0.0);
}

void GameHost::advance(double seconds) { runner_.advance(seconds); }

}  // namespace kelbix
