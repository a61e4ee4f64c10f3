// The reference account service on loopback under 64 kept-alive clients at once, as many as the
// game's curl clients keep open: requests per second and per-request latency (p50, p99, max) for
// the health route and for an authenticated save. Goals: at least 10,000 health and 2,000 saves
// per second, p99 under 10 ms. The saves figure relies on the database's synchronous=NORMAL in
// WAL mode, where a commit appends to the log without waiting for the disk; FULL would cost a
// sync per save. The argument is the rate all clients together keep to (requests
// per second); 0 sends each next request as soon as the answer is in, which measures the most the
// service takes and the latency of a full queue.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/quarrow_devserver/dev_server.h"
#include "tests/support/raw_http_client.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

constexpr int CLIENTS = 64;
constexpr auto RUN_TIME = std::chrono::seconds(3);
constexpr int MAX_REQUESTS_PER_CLIENT = 20000;

using Connection = kelbix::testing::RawHttpClient;

std::string post(const std::string& route, const std::string& body, const std::string& token) {
    std::string text = std::string("POST ") + quarrow::DevServer::API_BASE + route + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) text += "Authorization: Bearer " + token + "\r\n";
    return text + "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A save as the game sends it: progress with a long history.
std::string save_body() {
    Json save = {{"current_level", 120}, {"money", -40}, {"unlocked_pack_ids", {"default", "space-cats"}}};
    for (int level = 1; level <= 120; ++level) save["completed_level_ids"].push_back(level);
    for (int i = 0; i < 20; ++i) save["saved_gallery_paths"].push_back("user://image_packs/a/picture_" + std::to_string(i) + ".png");
    return Json{{"app_slug", "kelbix"}, {"save", save}}.dump();
}

// Each client sends its request over and over on its own connection for RUN_TIME, at its share of
// `rate` (0: without pause).
void drive(benchmark::State& state, int port, const std::vector<std::string>& requests, double rate) {
    std::vector<std::vector<double>> latencies(CLIENTS);
    std::atomic<int> failures{0};
    const auto began = Clock::now();
    const auto until = began + RUN_TIME;
    std::vector<std::thread> clients;
    for (int c = 0; c < CLIENTS; ++c) {
        clients.emplace_back([&, c] {
            Connection connection(port);
            auto& mine = latencies[static_cast<std::size_t>(c)];
            mine.reserve(MAX_REQUESTS_PER_CLIENT);
            const auto interval = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(rate > 0 ? CLIENTS / rate : 0.0));
            auto next = began + interval * c / CLIENTS;
            for (int i = 0; i < MAX_REQUESTS_PER_CLIENT && Clock::now() < until; ++i) {
                // Paced, a request counts from when it was due: one that waits behind a stall
                // waits as a player's would.
                const auto sent = rate > 0 ? next : Clock::now();
                if (rate > 0) {
                    std::this_thread::sleep_until(next);
                    next += interval;
                }
                if (connection.exchange(requests[static_cast<std::size_t>(c)]) != 200) {
                    ++failures;
                    return;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
        });
    }
    for (std::thread& client : clients) client.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::vector<double> all;
    for (const auto& mine : latencies) all.insert(all.end(), mine.begin(), mine.end());
    if (all.empty() || failures > 0) {
        state.SkipWithError("requests failed");
        return;
    }
    std::sort(all.begin(), all.end());
    const auto at = [&all](double share) {
        const auto index = static_cast<std::size_t>(share * static_cast<double>(all.size()));
        return all[std::min(all.size() - 1, index)];
    };
    state.counters["requests_per_s"] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = all.back();
    state.counters["requests"] = static_cast<double>(all.size());
}

struct Service {
    kelbix::testing::TempFolder folder{"quarrow-bench"};
    std::unique_ptr<quarrow::DevServer> server;

    bool start() {
        quarrow::ServerConfig config;
        config.port = 0;
        config.data_dir = folder.path() + "/data";
        config.packs_dir = folder.path() + "/packs";
        config.fast_hash = true;
        server = std::make_unique<quarrow::DevServer>(config);
        std::string error;
        if (folder.path().empty() || !server->start(error)) return false;
        server->run_in_background();
        return true;
    }
};

void BM_HealthKeptAlive(benchmark::State& state) {
    Service service;
    if (!service.start()) {
        state.SkipWithError("the service did not start");
        return;
    }
    const std::string health =
        std::string("GET ") + quarrow::DevServer::API_BASE + "/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const auto rate = static_cast<double>(state.range(0));
    for (auto _ : state) drive(state, service.server->port(), std::vector<std::string>(CLIENTS, health), rate);
}
BENCHMARK(BM_HealthKeptAlive)->Arg(0)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_SaveKeptAlive(benchmark::State& state) {
    Service service;
    if (!service.start()) {
        state.SkipWithError("the service did not start");
        return;
    }
    // One account per client, as many players would have.
    std::vector<std::string> saves;
    const std::string body = save_body();
    for (int c = 0; c < CLIENTS; ++c) {
        Connection connection(service.server->port());
        const Json user = {{"email", "player" + std::to_string(c) + "@example.com"}, {"username", "p"},
                           {"display_name", "P"}, {"password", "password123"}};
        std::string answer;
        if (connection.exchange(post("/auth/register", user.dump(), ""), &answer) != 200) {
            state.SkipWithError("registration failed");
            return;
        }
        saves.push_back(post("/save", body, Json::parse(answer).value("token", "")));
    }
    const auto rate = static_cast<double>(state.range(0));
    for (auto _ : state) drive(state, service.server->port(), saves, rate);
    state.counters["save_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_SaveKeptAlive)->Arg(0)->Arg(2000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
