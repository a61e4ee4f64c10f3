/*
 * Runs game instances against a live service, so a test can act both as the player and as the
 * world outside the game. OnlineTest writes a pack catalogue to a temporary folder, starts the
 * service and hands out Device references while keeping ownership. A test starts the service
 * before launch if the device is to use its origin, triggers something on the Device, lets
 * wait_idle run frames until the answers are handled, and then checks the game, its files or,
 * through call, the service.
 */
#pragma once

#include <httplib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/host/game_host.h"
#include "apps/quarrow_devserver/dev_server.h"
#include "apps/quarrow_devserver/server_config.h"
#include "engine/net/curl_http_client.h"
#include "engine/os/recording_os_services.h"
#include "engine/ui/text_input.h"
#include "tests/support/raw_socket.h"
#include "tests/support/server_thread.h"
#include "tests/support/temp_folder.h"

namespace kelbix::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::ordered_json;

// One installation of the game: its own player folder, a real curl client and a recording
// system, run headless with a world (so backgrounds are chosen) but no interface.
struct Device {
    // The host gets raw pointers to `os` and `http`. Members are destroyed in reverse order, so
    // keeping `host` below them lets it go first, while both still exist.
    engine::RecordingOsServices os;
    std::unique_ptr<engine::CurlHttpClient> http;
    std::unique_ptr<GameHost> host;
    std::string user_dir;
    // Most requests in flight at once, over every wait so far.
    int most_in_flight = 0;

    Main& game() { return host->main(); }
    std::string user_file(const std::string& rel) const { return user_dir + "/" + rel; }

    // Runs frames until the channel, the client and the deferred calls are all idle; false when
    // that takes longer than `seconds` of real time.
    bool wait_idle(double seconds = 5.0) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        // The limit is real time because the network is real; the frames themselves pass zero game
        // time.
        while (Clock::now() < deadline) {
            host->run_frame(0.0);
            most_in_flight = std::max(most_in_flight, http->in_flight());
            // All three are needed: with nothing in flight, a deferred call may still be waiting
            // that sends the next request.
            if (game().qw_pending_request.empty() && http->in_flight() == 0 && host->platform().deferred->empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    void sign_in(const std::string& email, const std::string& password) {
        // The fields exist only during this call, so the game has to take their text before it
        // returns.
        engine::TextInput e, p;
        e.set_text(email);
        p.set_text(password);
        game()._qw_login_from_fields(&e, &p);
    }
    void register_account(const std::string& display, const std::string& email, const std::string& password,
                          const std::string& birthday) {
        engine::TextInput d, e, p, c, b;
        d.set_text(display);
        e.set_text(email);
        p.set_text(password);
        c.set_text(password);
        b.set_text(birthday);
        game()._qw_register_from_register_fields(&d, &e, &p, &c, &b);
    }

    ordered_json account_file() const {
        std::ifstream in(user_file(Main::QW_ACCOUNT_PATH));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A missing or broken file gives an empty object rather than an exception.
        auto doc = ordered_json::parse(text, nullptr, false);
        return doc.is_object() ? doc : ordered_json::object();
    }
};

// The reference service on a free port of 127.0.0.1 with a small catalogue, and a content
// folder holding only the default pack.
class OnlineTest : public ::testing::Test {
protected:
    OnlineTest() : root(folder.path()) {
        content_root = root + "/content";
        write(content_root + "/image_packs/default/d.png", "d");
        const std::string packs = root + "/packs";
        // The catalogue covers the cases the tests need: sky and sea are free, gold has a price,
        // and grown is free but asks for age 18. The image files hold one letter each, as the
        // tests look at paths and not at pictures.
        write(packs + "/sky/pack.json", R"({"title":"Sky Pack","price_label":"Free","min_age":0})");
        write(packs + "/sky/a.png", "a");
        write(packs + "/sky/sub/b.png", "b");
        write(packs + "/sea/pack.json", R"({"title":"Sea Pack","price_label":"Free"})");
        write(packs + "/sea/c.png", "c");
        write(packs + "/gold/pack.json", R"({"title":"Gold Pack","price_label":"$1.99"})");
        write(packs + "/gold/g.png", "g");
        write(packs + "/grown/pack.json", R"({"title":"Grown","price_label":"Free","min_age":18})");
        write(packs + "/grown/x.png", "x");
    }
    ~OnlineTest() override {
        // Devices go before the service, so it does not have to stop with their connections still
        // open.
        devices_.clear();
        service.reset();
    }
    // Checked here because ASSERT cannot be used in a constructor.
    void SetUp() override { ASSERT_FALSE(root.empty()); }

    static void write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    quarrow::ServerConfig service_config() const {
        quarrow::ServerConfig config;
        config.host = "127.0.0.1";
        // Port 0 lets the system choose a free one; the real number is read after the start,
        // through port() and origin().
        config.port = 0;
        config.data_dir = root + "/service";
        config.packs_dir = root + "/packs";
        config.fast_hash = true;
        return config;
    }
    void start_service(const quarrow::ServerConfig& config) {
        service = std::make_unique<quarrow::DevServer>(config);
        std::string error;
        ASSERT_TRUE(service->start(error)) << error;
        service->run_in_background();
    }
    void start_service() { start_service(service_config()); }

    // A device on `user` (a folder name below the test's root), started, its first frame not yet run.
    Device& launch(const std::string& user, std::string origin = "", engine::CurlHttpClient::Options options = {}) {
        if (origin.empty() && service) origin = service->origin();
        auto device = std::make_unique<Device>();
        device->user_dir = root + "/" + user;
        device->http = std::make_unique<engine::CurlHttpClient>(options);
        GameHost::Options o;
        o.content_root = content_root;
        o.user_dir = device->user_dir;
        o.service_origin = origin;
        o.http = device->http.get();
        // Points into the Device on the heap, which keeps its address when the unique_ptr is moved
        // into devices_ and when that vector grows.
        o.os = &device->os;
        device->host = std::make_unique<GameHost>(o);
        device->host->start();
        devices_.push_back(std::move(device));
        return *devices_.back();
    }
    // Ends a device's run, as closing the game would.
    void quit(Device& device) {
        for (auto it = devices_.begin(); it != devices_.end(); ++it)
            if (it->get() == &device) {
                // Destroys the Device, leaving the caller's reference dangling; `it` is invalid as
                // well, hence the immediate return.
                devices_.erase(it);
                return;
            }
    }

    // A call to the service from outside the game (a browser, another app).
    httplib::Result call(const std::string& method, const std::string& path, const ordered_json& body = {},
                         const std::string& token = "") {
        // Speaks plain HTTP, so it works only with a service started without a certificate.
        httplib::Client client("127.0.0.1", service->port());
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        if (method == "GET") return client.Get(path, headers);
        // Every method but GET is sent as POST. An omitted body is a null value and goes out as an
        // empty object, not as the text null.
        return client.Post(path, headers, body.is_null() ? "{}" : body.dump(), "application/json");
    }
    static std::string api(const std::string& route) { return std::string(quarrow::DevServer::API_BASE) + route; }
    // Registers through the service's own API; returns the token.
    std::string register_elsewhere(const std::string& email, const std::string& birthdate) {
        const ordered_json body = {{"email", email},         {"username", "u"},           {"display_name", "U"},
                                   {"birthdate", birthdate}, {"password", "password123"}, {"device_id", "web"},
                                   {"device_name", "Browser"}};
        const auto result = call("POST", api("/auth/register"), body);
        EXPECT_TRUE(result && result->status == 200) << (result ? result->body : "no answer");
        const auto doc = ordered_json::parse(result ? result->body : "", nullptr, false);
        return doc.is_object() ? doc.value("token", "") : "";
    }

    static unsigned file_mode(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return 0;
        // Drops the file type bits: a regular file's 0100600 becomes 0600. The 0 returned for a
        // failed stat cannot pass for that mode.
        return static_cast<unsigned>(st.st_mode) & 0777u;
    }

    // Comes first because `root` is initialised from it; it is also the last member to be
    // destroyed.
    TempFolder folder{"kelbix-online"};
    std::string root;
    std::string content_root;
    std::unique_ptr<quarrow::DevServer> service;

private:
    std::vector<std::unique_ptr<Device>> devices_;
};

}  // namespace kelbix::testing
