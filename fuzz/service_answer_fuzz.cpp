// Answers of the account service, as a hostile or broken service could send them, to every kind
// of request the game makes. The input is
//     tag "\n" status "\n" body
// followed by further "\n%%\n" status "\n" body parts, each the answer to whatever request the game
// sends next (a library answer starts pack downloads, a sign-in fetches the library, ...).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/deferred_calls.h"
#include "engine/io/file_system.h"
#include "engine/os/recording_os_services.h"
#include "game/main.h"
#include "tests/game/scripted_http_client.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::HttpMethod;
using nlohmann::ordered_json;

// Each tag with the request the game sends for it.
struct Call {
    const char* tag;
    const char* route;
    HttpMethod method;
};
constexpr Call CALLS[] = {
    {"health", "/health", HttpMethod::Get},
    {"login", "/auth/login", HttpMethod::Post},
    {"register", "/auth/register", HttpMethod::Post},
    {"logout", "/auth/logout", HttpMethod::Post},
    {"library", "/me/library", HttpMethod::Get},
    {"packs", "/packs?app=kelbix", HttpMethod::Get},
    {"purchase_pack", "/purchase/pack", HttpMethod::Post},
    {"save_get", "/save?app_slug=kelbix", HttpMethod::Get},
    {"save_post", "/save", HttpMethod::Post},
    {"download_pack", "/download/pack?slug=fuzzpack", HttpMethod::Get},
};

// A run's chain of answers stays short: each part is one more request and reply.
constexpr std::size_t MAX_ANSWERS = 8;
constexpr std::string_view SEPARATOR = "\n%%\n";

std::string_view take_line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// Any line that is not a number reads as 200, so most inputs get past the status checks.
int status_of(std::string_view line) {
    int status = 200;
    const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), status);
    return ec == std::errc() && ptr == line.data() + line.size() ? status : 200;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view tag = take_line(input);
    const Call* call = nullptr;
    for (const Call& c : CALLS)
        if (tag == c.tag) call = &c;
    if (!call) return 0;

    kelbix::testing::TempFolder folder("kelbix-fuzz-service");
    const engine::FileSystem files;
    kelbix::testing::ScriptedHttpClient http;
    engine::RecordingOsServices os;
    engine::DeferredCalls deferred;
    kelbix::Platform platform;
    platform.files = &files;
    platform.http = &http;
    platform.os = &os;
    platform.deferred = &deferred;
    platform.user_dir = folder.path();
    platform.service_origin = "https://quarrow.example";
    // Unpacking in place keeps a run on one thread, so a crash is reproduced by its input alone.
    platform.threads = false;
    kelbix::Main game(platform);
    game._on_startup();
    deferred.run();
    // Signed in, so every handler takes the path a real account takes.
    game.qw_token = "fuzz-token";
    game.qw_email = "fuzz@example.com";
    // Whatever start-up sent fails, so the request below is the one in flight.
    for (int n = 0; n < 4 && http.in_flight() > 0; ++n) {
        http.answer(503, "{}");
        http.deliver();
    }
    if (http.in_flight() > 0) return 0;

    ordered_json payload = ordered_json::object();
    if (call->method == HttpMethod::Post) payload = {{"email", "fuzz@example.com"}, {"pack_id", "fuzzpack"}};
    game._qw_request(call->route, call->method, payload, call->tag, tag == "download_pack" ? "fuzzpack" : "");

    for (std::size_t n = 0; n < MAX_ANSWERS && http.in_flight() > 0; ++n) {
        const std::size_t end = input.find(SEPARATOR);
        std::string_view part = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + SEPARATOR.size());
        const int status = status_of(take_line(part));
        http.answer(status, std::string(part));
        http.deliver();
        deferred.run();
        if (end == std::string_view::npos) break;
    }
    return 0;
}
