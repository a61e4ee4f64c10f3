#pragma once

#include <memory>
#include <string>

#include "apps/driver/driver.h"
#include "apps/host/game_host.h"
#include "engine/app/sdl_app.h"
#include "engine/app/web_main_loop.h"
#include "engine/app/web_packaged_images.h"
#include "engine/audio/audio_device.h"
#include "engine/io/indexed_db_sync.h"
#include "engine/net/fetch_http_client.h"
#include "engine/os/web_os_services.h"
#include "engine/render/sdl_image_decoder.h"

namespace kelbix {

// The game in a browser page: the canvas window, the page's fetch, storage and tabs, the frame
// loop on the page's animation frames, and the QA driver's commands for the page's script
// (window.kelbix.command). Made once and kept for the page's lifetime.
class WebGame {
public:
    // Where the page's files live: the packaged content (read-only, preloaded listing), the
    // bundled font, and the player's folder (IndexedDB, mounted and loaded before start-up).
    static constexpr const char* CONTENT_ROOT = "/kelbix";
    static constexpr const char* FONT_PATH = "/fonts/game.ttf";
    static constexpr const char* USER_DIR = "/user";
    // The pictures' address, relative to the page.
    static constexpr const char* CONTENT_URL = "content";

    WebGame() = default;
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // Window, game start-up, then the frames; false with a message when the page cannot run it.
    bool start(std::string* error);

    // One command line; the JSON answer, or "" when the command waits (then poll()).
    const std::string& command(const std::string& line);
    // The waiting command's answer once it has one, else "".
    const std::string& poll();
    // The frame loop's figures since the last call, as JSON (for the benchmarks).
    const std::string& frame_stats();

private:
    void after_frame();

    std::unique_ptr<engine::SdlApp> app_;
    engine::SdlImageDecoder decoder_;
    std::unique_ptr<engine::WebPackagedImages> images_;
    // These outlive the host, whose game holds on to them.
    engine::FetchHttpClient http_;
    engine::WebOsServices os_;
    engine::IndexedDbSync storage_;
    std::unique_ptr<engine::AudioDevice> audio_;
    std::unique_ptr<GameHost> host_;
    std::unique_ptr<Driver> driver_;
    std::unique_ptr<engine::WebMainLoop> loop_;
    std::string answer_;
    bool waiting_ = false;
    bool first_frame_drawn_ = false;
};

}  // namespace kelbix
