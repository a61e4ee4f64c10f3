#include "apps/host/game_host.h"

#include <algorithm>

namespace kelbix {

namespace {
constexpr double FRAME_SECONDS = 1.0 / 60.0;
}

GameHost::GameHost(Options options) {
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
    main_ = std::make_unique<Main>(platform_);
}

GameHost::~GameHost() {
    // The game's records point into the scene: let the game go first.
    main_.reset();
}

void GameHost::start() { main_->_on_startup(); }

void GameHost::pointer(const engine::PointerEvent& event) {
    if (event.kind == engine::PointerKind::MouseButtonPress && event.button == engine::MouseButton::Left)
        platform_.input.left_button_held = true;
    if (event.kind == engine::PointerKind::MouseButtonRelease && event.button == engine::MouseButton::Left)
        platform_.input.left_button_held = false;
    if (event.kind == engine::PointerKind::MouseMotion ||
        event.kind == engine::PointerKind::MouseButtonPress ||
        event.kind == engine::PointerKind::MouseButtonRelease)
        platform_.input.mouse_position = event.position;
    if (!scene_) return;  // no world: nothing on the screen to point at
    if (ui_) {
        main_->_layout_ui();
        if (ui_->handle_pointer(event)) return;
    }
    main_->_on_pointer_event(event);
}

void GameHost::key(const engine::KeyEvent& event) {
    if (ui_) ui_->handle_key(event);
}

void GameHost::text(const engine::TextEvent& event) {
    if (ui_) ui_->handle_text(event);
}

void GameHost::resize(glm::vec2 view_size_px) {
    platform_.view_size_px = view_size_px;
    main_->_on_viewport_resized();
}

void GameHost::frame(double seconds) {
    tweens_.advance(seconds);
    if (scene_) scene_->end_frame();
    if (ui_) ui_->end_frame();
}

void GameHost::advance(double seconds) {
    double left = seconds;
    while (left > 1e-12) {
        const double step = std::min(FRAME_SECONDS, left);
        frame(step);
        left -= step;
    }
}

void GameHost::build_frame(engine::Frame3D& out) const {
    if (scene_) scene_->build_frame(out, platform_.view_size_px);
}

void GameHost::build_ui(engine::DrawList& out) {
    if (!ui_) return;
    main_->_layout_ui();
    ui_->draw(out);
}

}  // namespace kelbix
