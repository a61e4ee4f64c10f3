#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/host/game_host.h"
#include "engine/os/recording_os_services.h"

namespace engine {
class FontLibrary;
class HttpClient;
class FontTextMeasurer;
class SdlImageDecoder;
class SdlOffscreenView;
class SdlAudioDevice;
}  // namespace engine

namespace kelbix {

struct DriverOptions {
    std::string user_dir;
    std::string content_dir = ".";
    std::string service_origin;
    // A CA bundle that replaces the system's, for a service with a certificate of its own.
    std::string ca_file;
    bool no_display = false;
    bool render = false;
    // Opens the system's audio output (SDL_AUDIODRIVER chooses it; "disk" writes it to a file).
    bool audio = false;
    int width = 1080;
    int height = 1920;
};

// Runs the game's start-up, then answers one command line at a time with one JSON object.
class Driver {
public:
    explicit Driver(DriverOptions options);
    // Drives a game that runs in a frame loop of its own (the browser's), started already; there
    // is no offscreen view, so `screenshot` is refused.
    explicit Driver(GameHost& host);
    ~Driver();

    // Empty unless the fonts or the offscreen renderer could not be set up.
    const std::string& setup_error() const { return setup_error_; }

    nlohmann::ordered_json execute(const std::string& line);
    // `wait_idle` for a loop that must not block: begin answers at once when it can (a bad line,
    // an idle game); otherwise poll answers once the game is idle or the time is up, and nothing
    // before. execute() runs the same two, sleeping in between.
    std::optional<nlohmann::ordered_json> begin_wait_idle(const std::string& line);
    std::optional<nlohmann::ordered_json> poll_wait_idle();
    bool quit_requested() const { return quit_; }
    Main& main() { return host_->main(); }
    GameHost& host() { return *host_; }

private:
    nlohmann::ordered_json pointer_command(const std::vector<std::string>& words);
    bool idle() const;
    // The recorded system follows the real clock, so saved times and device ids look real.
    void sync_clock();

    DriverOptions options_;
    std::unique_ptr<engine::FontLibrary> fonts_;
    std::unique_ptr<engine::FontTextMeasurer> measurer_;
    std::unique_ptr<engine::SdlImageDecoder> images_;
    std::unique_ptr<engine::SdlOffscreenView> view_;
    std::string setup_error_;
    // Both outlive the host, whose game holds on to them.
    std::unique_ptr<engine::HttpClient> http_;
    engine::RecordingOsServices os_;
    std::unique_ptr<engine::SdlAudioDevice> audio_;
    std::unique_ptr<GameHost> owned_host_;
    GameHost* host_ = nullptr;
    std::chrono::steady_clock::time_point wait_deadline_;
    // The user folder made for a run without --user-dir; empty otherwise.
    std::string temp_user_dir_;
    glm::vec2 pointer_{0.0f};
    double virtual_time_ = 0.0;
    bool quit_ = false;
};

// The HTTP client a driver run talks to its service with: curl natively, the page's fetch in the
// browser (driver_http_*.cpp, one per build).
std::unique_ptr<engine::HttpClient> make_driver_http_client(const DriverOptions& options);

// Parses the command line of kelbix-driver; false with a message in error on bad flags.
bool parse_driver_args(int argc, char** argv, DriverOptions& out, std::string& error);

}  // namespace kelbix
