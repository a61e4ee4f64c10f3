#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/input/events.h"

namespace engine {
class Scene;
class TweenManager;
class UiRoot;
class TextMeasurer;
class FileSystem;
class HttpClient;
class OsServices;
class ImageDecoder;
class DeferredCalls;
}  // namespace engine

namespace kelbix {

// What the controller gets from the platform it runs on. Pieces a run may lack are pointers and
// stay null there: without a scene there is neither world nor interface, and the rules still run.
// The host keeps `view_size_px` and `input` up to date between frames.
struct Platform {
    engine::Scene* scene = nullptr;
    engine::TweenManager* tweens = nullptr;
    engine::UiRoot* ui = nullptr;
    const engine::TextMeasurer* text = nullptr;
    const engine::FileSystem* files = nullptr;
    engine::HttpClient* http = nullptr;
    engine::OsServices* os = nullptr;
    const engine::ImageDecoder* images = nullptr;
    engine::DeferredCalls* deferred = nullptr;
    // The read-only folder holding image_packs/, and the player's own folder (empty: the run
    // reads and writes no player files).
    std::string content_root = ".";
    std::string user_dir;
    // The account service's origin, "https://host[:port]"; empty means none.
    std::string service_origin;
    // False where the platform has no threads (the browser build): work meant for a worker
    // thread runs in place instead.
    bool threads = true;
    glm::vec2 view_size_px{1080.0f, 1920.0f};
    engine::InputState input;
};

}  // namespace kelbix
