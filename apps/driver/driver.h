#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/host/game_host.h"

namespace engine {
class FontLibrary;
class FontTextMeasurer;
class SdlImageDecoder;
class SdlOffscreenView;
}  // namespace engine

namespace kelbix {

struct DriverOptions {
    std::string user_dir;
    std::string content_dir = ".";
    std::string service_origin;
    bool no_display = false;
    bool render = false;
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

    DriverOptions options_;
    std::unique_ptr<engine::FontLibrary> fonts_;
    std::unique_ptr<engine::FontTextMeasurer> measurer_;
    std::unique_ptr<engine::SdlImageDecoder> images_;
    std::unique_ptr<engine::SdlOffscreenView> view_;
    std::string setup_error_;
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
