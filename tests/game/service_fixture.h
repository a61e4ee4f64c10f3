#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/app/deferred_calls.h"
#include "engine/io/file_system.h"
#include "engine/os/recording_os_services.h"
#include "game/main.h"
#include "tests/game/scripted_http_client.h"
#include "tests/support/temp_folder.h"

namespace kelbix::testing {

// A controller with files in a fresh folder, a scripted HTTP client and a recording system,
// without a display. The service client is set up by start(), so a test can first lay out the
// user folder as an earlier run left it.
class ServiceTest : public ::testing::Test {
protected:
    static constexpr const char* ORIGIN = "https://quarrow.example";
    static constexpr const char* API = "https://quarrow.example/quarrow/api/v1";

    ServiceTest() : dir(folder.path()), game(platform) {
        platform.files = &files;
        platform.http = &http;
        platform.os = &os;
        platform.deferred = &deferred;
        platform.user_dir = dir;
        platform.service_origin = ORIGIN;
    }

    void start() { game._qw_setup(); }
    // The scheduled start-up call, as the end of the first frame runs it.
    void end_frame() { deferred.run(); }
    // Answers the request in flight and delivers the answer.
    void reply(int status_code, const std::string& body) {
        http.answer(status_code, body);
        http.deliver();
    }
    void reply_failure(engine::HttpResult result) {
        http.fail(result);
        http.deliver();
    }
    // Puts the client in flight with a request that nothing else answers.
    void occupy(const std::string& tag) {
        game._qw_request("/busy", engine::HttpMethod::Get, nlohmann::ordered_json::object(), tag);
    }
    nlohmann::ordered_json sent_body(std::size_t i) const {
        return nlohmann::ordered_json::parse(http.sent.at(i).request.body, nullptr, false);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
    nlohmann::ordered_json account_file() const {
        const auto text = files.read_text(path(Main::QW_ACCOUNT_PATH));
        auto doc = nlohmann::ordered_json::parse(text.value_or(""), nullptr, false);
        return doc.is_object() ? doc : nlohmann::ordered_json::object();
    }
    void write_file(const char* name, const std::string& text) { ASSERT_TRUE(files.write_atomic(path(name), text)); }

    TempFolder folder{"kelbix-service"};
    std::string dir;
    engine::FileSystem files;
    ScriptedHttpClient http;
    engine::RecordingOsServices os;
    engine::DeferredCalls deferred;
    Platform platform;
    Main game;
};

}  // namespace kelbix::testing
