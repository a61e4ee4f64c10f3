// The reference service in-process against clients that misbehave on purpose.
#include "apps/quarrow_devserver/dev_server.h"
#include "apps/quarrow_devserver/server_config.h"

#include <httplib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/apps/devserver/server_fixture.h"
#include "tests/support/raw_http_client.h"
#include "tests/support/temp_folder.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

using RawClient = kelbix::testing::RawHttpClient;

int status_of(const std::string& answer) { return RawClient::status_of(answer); }

Json body_of(const std::string& answer) {
  const auto end = answer.find("\r\n\r\n");
  return end == std::string::npos ? Json() : Json::parse(answer.substr(end + 4), nullptr, false);
}

std::string request(const std::string& method, const std::string& route, const std::string& body,
                    const std::string& token, const std::string& extra = "") {
  std::string text = method + " " + DevServer::API_BASE + route + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!token.empty()) text += "Authorization: Bearer " + token + "\r\n";
  text += extra;
  if (!body.empty()) text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "Connection: close\r\n\r\n" + body;
}

std::string health_request(bool keep_alive) {
  return std::string("GET ") + DevServer::API_BASE + "/health HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
         (keep_alive ? "" : "Connection: close\r\n") + "\r\n";
}

class HostileRequestsTest : public testing::ServerFixture {
 protected:
  HostileRequestsTest() : ServerFixture("quarrow-hostile") {}

  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    write_file(root_ / "packs/space-cats/pack.json", R"({"title": "Space Cats", "price_label": "$1.99"})");
    write_file(root_ / "packs/space-cats/c.png", "CCC");
  }

  // One request on a connection of its own; the whole answer.
  std::string exchange(const std::string& bytes, const char* from = "127.0.0.1") {
    RawClient client(server_->port(), from);
    if (!client.connected() || !client.send(bytes)) return {};
    return client.read_to_end();
  }

  std::string register_user(const std::string& email) {
    const Json body = {{"email", email}, {"username", "player"}, {"display_name", "Pat Player"},
                       {"password", "password123"}};
    const std::string answer = exchange(request("POST", "/auth/register", body.dump(), ""));
    EXPECT_EQ(status_of(answer), 200) << answer;
    return body_of(answer).value("token", "");
  }

  bool health_answers() {
    const std::string answer = exchange(health_request(false));
    return status_of(answer) == 200 && body_of(answer).value("ok", false);
  }

  static void expect_error(const std::string& answer, int status, const std::string& words = "") {
    EXPECT_EQ(status_of(answer), status) << answer.substr(0, 300);
    const Json body = body_of(answer);
    ASSERT_TRUE(body.is_object()) << answer.substr(0, 300);
    EXPECT_EQ(body.value("ok", true), false);
    EXPECT_NE(body.value("error", "").find(words), std::string::npos) << body.dump();
  }
};

TEST_F(HostileRequestsTest, MalformedAndOversizedRequestsAreRefusedInTheEnvelope) {
  start_server(config());
  const std::string token = register_user("target@example.com");
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string nested_65 = std::string(65, '[') + std::string(65, ']');
  const std::string nested_64 = "{\"a\":" + std::string(62, '[') + std::string(62, ']') + "}";
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    const char* words;
  };
  const Case cases[] = {
      {"save nested 100000 deep", request("POST", "/save", R"({"app_slug":"kelbix","save":)" + deep + "}", token), 400,
       "nested"},
      {"save nested 65 deep", request("POST", "/save", R"({"app_slug":"kelbix","save":)" + nested_65 + "}", token),
       400, "nested"},
      {"login nested deep", request("POST", "/auth/login", "{\"email\":" + deep + "}", ""), 400, "nested"},
      {"save for a made-up app", request("POST", "/save", R"({"app_slug":"made-up","save":{}})", token), 400,
       "app_slug"},
      {"huge announced body", request("POST", "/save", "", token, "Content-Length: 99999999999\r\n"), 413, ""},
      {"body length past 64 bits", request("POST", "/save", "", token, "Content-Length: 99999999999999999999999\r\n"),
       413, ""},
      {"negative length", request("POST", "/save", "", token, "Content-Length: -1\r\n"), 400, ""},
      {"two different lengths", request("POST", "/save", "", token, "Content-Length: 2\r\nContent-Length: 3\r\n"), 400,
       ""},
      {"chunked body", request("POST", "/save", "", token, "Transfer-Encoding: chunked\r\n"), 411, ""},
      {"header past the head limit", request("GET", "/health", "", "", "X-Pad: " + std::string(20000, 'p') + "\r\n"),
       431, ""},
      {"folded header line", request("GET", "/health", "", "", "X-A: 1\r\n  folded\r\n"), 400, ""},
      {"no request target", "GET\r\n\r\n", 400, ""},
      {"unknown protocol", "GET / HTTP/9.9\r\n\r\n", 505, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto begun = Clock::now();
    expect_error(exchange(c.bytes), c.status, c.words);
    // Refusals come from the head alone; none waits for a body that never comes.
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(2));
  }
  // Nesting up to the bound is a save like any other.
  const std::string kept = exchange(request("POST", "/save", R"({"app_slug":"kelbix","save":)" + nested_64 + "}", token));
  EXPECT_EQ(status_of(kept), 200) << kept;
  const Json stored = body_of(exchange(request("GET", "/save?app_slug=kelbix", "", token)));
  EXPECT_EQ(stored["save"], Json::parse(nested_64));
  EXPECT_TRUE(health_answers());
}

TEST_F(HostileRequestsTest, SlowClientsNeitherBlockHealthNorOutstayTheirDeadline) {
  ServerConfig slow = config();
  slow.request_timeout_ms = 1500;
  start_server(slow);
  std::vector<std::unique_ptr<RawClient>> loris;
  for (int i = 0; i < 40; ++i) {
    loris.push_back(std::make_unique<RawClient>(server_->port()));
    ASSERT_TRUE(loris.back()->connected());
    loris.back()->send(std::string("GET ") + DevServer::API_BASE + "/health HTTP/1.1\r\n");
  }
  // Each keeps sending a header line, past its deadline; health is asked meanwhile.
  for (int round = 0; round < 10; ++round) {
    for (auto& client : loris) client->send("X-Slow-" + std::to_string(round) + ": 1\r\n");
    if (round % 2 == 0) {
      httplib::Client probe("127.0.0.1", server_->port());
      probe.set_connection_timeout(1, 0);
      probe.set_read_timeout(1, 0);
      const auto begun = Clock::now();
      const auto answer = probe.Get((std::string(DevServer::API_BASE) + "/health").c_str());
      ASSERT_TRUE(answer) << "round " << round;
      EXPECT_EQ(answer->status, 200);
      EXPECT_LT(Clock::now() - begun, std::chrono::seconds(1)) << "round " << round;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  for (auto& client : loris) EXPECT_EQ(status_of(client->read_to_end()), 408);
}

TEST_F(HostileRequestsTest, ClientsThatDoNotReadTheirAnswersHoldNoWorker) {
  std::string noise(4 * 1024 * 1024, '\0');
  std::uint32_t state = 12345;
  for (char& c : noise) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  write_file(root_ / "packs/big-pack/pack.json", R"({"title": "Big", "price_label": "Free"})");
  write_file(root_ / "packs/big-pack/noise.png", noise);
  ServerConfig one_worker = config();
  one_worker.workers = 1;
  start_server(one_worker);
  const std::string token = register_user("reader@example.com");
  ASSERT_EQ(status_of(exchange(request("POST", "/purchase/pack", R"({"pack_slug":"big-pack"})", token))), 200);

  std::vector<std::unique_ptr<RawClient>> stalled;
  for (int i = 0; i < 4; ++i) {
    stalled.push_back(std::make_unique<RawClient>(server_->port(), "127.0.0.1", 4096));
    ASSERT_TRUE(stalled.back()->send(request("GET", "/download/pack?slug=big-pack", "", token)));
  }
  for (int probe = 0; probe < 3; ++probe) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    httplib::Client client("127.0.0.1", server_->port());
    client.set_read_timeout(1, 0);
    const auto begun = Clock::now();
    const auto answer = client.Get((std::string(DevServer::API_BASE) + "/health").c_str());
    ASSERT_TRUE(answer) << "probe " << probe;
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(1)) << "probe " << probe;
  }
  // The held answers are whole once read.
  const std::string download = stalled.front()->read_to_end(std::chrono::milliseconds(10000));
  EXPECT_EQ(status_of(download), 200);
  EXPECT_GT(download.size(), noise.size());
}

TEST_F(HostileRequestsTest, ConnectionsAreBoundedPerClientAddressAndInTotal) {
  struct Case {
    std::size_t total;
    std::size_t per_client;
    bool other_address_served;
  };
  const Case cases[] = {{100, 4, true}, {4, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("total " + std::to_string(c.total) + ", per client " + std::to_string(c.per_client));
    ServerConfig bounded = config();
    bounded.max_connections = c.total;
    bounded.max_client_connections = c.per_client;
    start_server(bounded);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
      held.push_back(std::make_unique<RawClient>(server_->port()));
      ASSERT_TRUE(held.back()->send(health_request(true)));
      ASSERT_EQ(held.back()->read_answers(1).size(), 1u);
      // In the middle of the next request, so not a connection the server may drop for room.
      ASSERT_TRUE(held.back()->send(std::string("GET ") + DevServer::API_BASE + "/health HTTP/1.1\r\n"));
    }
    // Time for the server to have read those first lines.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    expect_error(exchange(health_request(false)), 503);
    EXPECT_EQ(status_of(exchange(health_request(false), "127.0.0.2")), c.other_address_served ? 200 : 503);
    // A closed connection frees its place.
    held.pop_back();
    bool served = false;
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
      served = health_answers();
      if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(served);
  }
}

TEST_F(HostileRequestsTest, AFullServerDropsTheLongestIdleConnectionForANewClient) {
  ServerConfig bounded = config();
  bounded.max_connections = 3;
  start_server(bounded);
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<RawClient>(server_->port()));
    ASSERT_TRUE(held.back()->send(health_request(true)));
    ASSERT_EQ(held.back()->read_answers(1).size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The second has been idle longest once the first is in the middle of a request.
  ASSERT_TRUE(held[0]->send(std::string("GET ") + DevServer::API_BASE + "/health HTTP/1.1\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(health_answers());
  held[1]->send(health_request(true));
  EXPECT_TRUE(held[1]->read_answers(1, std::chrono::milliseconds(1000)).empty());
  ASSERT_TRUE(held[0]->send("\r\n"));
  EXPECT_EQ(held[0]->read_answers(1).size(), 1u);
  ASSERT_TRUE(held[2]->send(health_request(true)));
  EXPECT_EQ(held[2]->read_answers(1).size(), 1u);
}

TEST_F(HostileRequestsTest, CheckoutLinksComeFromTheServiceOriginAndThePageHidesTheEmail) {
  struct Case {
    std::string public_origin;
    std::string host_header;
  };
  const Case cases[] = {{"", "evil.example"}, {"https://store.example.com", "evil.example"},
                        {"https://store.example.com", "127.0.0.1"}};
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.public_origin + " / " + c.host_header);
    ServerConfig with = config();
    with.public_origin = c.public_origin;
    start_server(with);
    const std::string expected = c.public_origin.empty() ? server_->origin() : c.public_origin;
    const std::string email = "buyer" + std::to_string(++serial) + "@example.com";
    const std::string token = register_user(email);
    std::string bytes = request("POST", "/purchase/pack", R"({"pack_slug":"space-cats"})", token);
    bytes.replace(bytes.find("Host: 127.0.0.1"), 15, "Host: " + c.host_header);
    const std::string url = body_of(exchange(bytes)).value("checkout_url", "");
    ASSERT_EQ(url.rfind(expected + "/quarrow/checkout/", 0), 0u) << url;

    const std::string page = exchange("GET " + url.substr(expected.size()) + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(status_of(page), 200);
    EXPECT_NE(page.find("Pat Player"), std::string::npos);
    EXPECT_EQ(page.find(email), std::string::npos);
  }
}

TEST_F(HostileRequestsTest, SavesAreKeptForKnownAppsWithinTheAccountQuota) {
  ServerConfig with = config();
  with.app_slugs = {"kelbix", "second-game"};
  with.save_quota_bytes = 4096;
  start_server(with);
  const std::string token = register_user("hoarder@example.com");
  struct Step {
    const char* app;
    std::size_t blob;  // the save is {"b": blob characters}, 8 bytes more
    int status;
  };
  const Step steps[] = {
      {"kelbix", 3000, 200},  {"made-up", 10, 400},   {"second-game", 1200, 413},
      {"second-game", 1000, 200}, {"kelbix", 3000, 200},  // replacing a save counts it once
      {"kelbix", 3100, 413},  {"second-game", 10, 200}, {"kelbix", 4000, 200},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.app) + " " + std::to_string(step.blob));
    const Json body = {{"app_slug", step.app}, {"save", {{"b", std::string(step.blob, 'x')}}}};
    const std::string answer = exchange(request("POST", "/save", body.dump(), token));
    EXPECT_EQ(status_of(answer), step.status) << answer.substr(0, 300);
  }
  const Json kept = body_of(exchange(request("GET", "/save?app_slug=kelbix", "", token)));
  EXPECT_EQ(kept["save"]["b"].get<std::string>().size(), 4000u);
}

TEST_F(HostileRequestsTest, TokensLapseAfterTheirLifetimeWithoutUse) {
  ServerConfig with = config();
  with.token_lifetime_seconds = 1;
  start_server(with);
  const std::string token = register_user("lapsing@example.com");
  EXPECT_EQ(status_of(exchange(request("GET", "/me/library", "", token))), 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  expect_error(exchange(request("GET", "/me/library", "", token)), 401);
}

TEST_F(HostileRequestsTest, KeptAliveConnectionsCarryPipelinedRequestsInOrder) {
  start_server(config());
  RawClient client(server_->port());
  const std::string wrong_route = std::string("GET ") + DevServer::API_BASE + "/nope HTTP/1.1\r\n\r\n";
  ASSERT_TRUE(client.send(health_request(true) + wrong_route + health_request(true)));
  const std::vector<std::string> answers = client.read_answers(3);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(status_of(answers[0]), 200);
  EXPECT_EQ(status_of(answers[1]), 404);
  EXPECT_EQ(status_of(answers[2]), 200);
  ASSERT_TRUE(client.send(health_request(false)));
  EXPECT_EQ(status_of(client.read_to_end()), 200);

  // HEAD carries the length of the body it leaves out.
  const std::string head =
      exchange(std::string("HEAD ") + DevServer::API_BASE + "/health HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(status_of(head), 200);
  EXPECT_EQ(head.find("Content-Length: 0\r\n"), std::string::npos);
  EXPECT_NE(head.find("Content-Length: "), std::string::npos);
  EXPECT_EQ(head.substr(head.find("\r\n\r\n") + 4), "");
}

}  // namespace
}  // namespace quarrow
