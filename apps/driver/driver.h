#pragma once

#include <memory>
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
    ~Driver();

    // Empty unless the fonts or the offscreen renderer could not be set up.
    const std::string& setup_error() const { return setup_error_; }

    nlohmann::ordered_json execute(const std::string& line);
    bool quit_requested() const { return quit_; }
    Main& main() { return host_->main(); }
    GameHost& host() { return *host_; }

private:
    nlohmann::ordered_json pointer_command(const std::vector<std::string>& words);
    nlohmann::ordered_json wait_idle(double seconds);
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
    std::unique_ptr<GameHost> host_;
    // The user folder made for a run without --user-dir; empty otherwise.
    std::string temp_user_dir_;
    glm::vec2 pointer_{0.0f};
    double virtual_time_ = 0.0;
    bool quit_ = false;
};

// Parses the command line of kelbix-driver; false with a message in error on bad flags.
bool parse_driver_args(int argc, char** argv, DriverOptions& out, std::string& error);

}  // namespace kelbix
