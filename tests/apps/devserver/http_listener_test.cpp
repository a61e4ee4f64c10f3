// The connection layer on its own, with a handler that answers by path.
#include "apps/quarrow_devserver/http_listener.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/raw_http_client.h"

namespace quarrow {
namespace {

using Clock = std::chrono::steady_clock;
using RawClient = kelbix::testing::RawHttpClient;
using namespace std::chrono_literals;

constexpr std::size_t BIG_ANSWER = 8 * 1024 * 1024;

class HttpListenerTest : public ::testing::Test {
 protected:
  void start(ListenerLimits limits) {
    listener_ = std::make_unique<HttpListener>(
        limits,
        [this](const HttpRequest& request) {
          ++handled_;
          if (request.path == "/big") return HttpAnswer{200, "application/octet-stream", std::string(BIG_ANSWER, 'b'), {}};
          return HttpAnswer{200, "text/plain", std::to_string(request.body.size()), {}};
        },
        [](int status) { return HttpAnswer{status, "text/plain", "refused", {}}; });
    std::string error;
    ASSERT_TRUE(listener_->bind("127.0.0.1", 0, error)) << error;
    listener_->run_in_background();
  }

  static std::string get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: a\r\n\r\n"; }
  static std::string post_head(std::size_t length) {
    return "POST /echo HTTP/1.1\r\nHost: a\r\nConnection: close\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n";
  }

  std::atomic<int> handled_{0};
  std::unique_ptr<HttpListener> listener_;
};

// Puts the descriptor limit back however the test ends.
class DescriptorLimit {
 public:
  DescriptorLimit() { ::getrlimit(RLIMIT_NOFILE, &saved_); }
  ~DescriptorLimit() { restore(); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

  // No new descriptor can be opened after this.
  bool exhaust() {
    const int lowest_free = ::dup(0);
    if (lowest_free < 0) return false;
    ::close(lowest_free);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowest_free);
    return ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  void restore() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

double process_cpu_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST_F(HttpListenerTest, OutOfDescriptorsItWaitsQuietlyAndAcceptsOnceOneIsFree) {
  start(ListenerLimits{});
  auto first = std::make_unique<RawClient>(listener_->port());
  ASSERT_EQ(first->exchange(get("/")), 200);
  // Made before the limit falls; connected after, so only the listener runs short.
  const int waiting = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(waiting, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(listener_->port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  {
    DescriptorLimit limit;
    ASSERT_TRUE(limit.exhaust());
    ASSERT_EQ(::connect(waiting, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const double cpu_before = process_cpu_seconds();
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(process_cpu_seconds() - cpu_before, 0.1);
  }
  // A connection that closes frees a descriptor and the waiting client is taken at once.
  first.reset();
  const std::string request = get("/");
  ASSERT_EQ(::send(waiting, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  timeval timeout{0, 600000};
  ::setsockopt(waiting, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  char answer[256] = {};
  const ssize_t got = ::recv(waiting, answer, sizeof answer - 1, 0);
  ::close(waiting);
  ASSERT_GT(got, 0);
  EXPECT_EQ(RawClient::status_of(answer), 200);
}

TEST_F(HttpListenerTest, IdleConnectionsKeepNoRoomFromALargeRequest) {
  // Fixed, so every large buffer is a mapping of its own that is counted while held.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  start(ListenerLimits{});
  const std::string body(1024 * 1024, 'x');
  std::vector<std::unique_ptr<RawClient>> idle;
  const std::size_t mapped_before = ::mallinfo2().hblkhd;
  for (int i = 0; i < 16; ++i) {
    idle.push_back(std::make_unique<RawClient>(listener_->port()));
    std::string echoed;
    const std::string head = "POST /echo HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    ASSERT_EQ(idle.back()->exchange(head + body, &echoed), 200);
    ASSERT_EQ(echoed, std::to_string(body.size()));
  }
  std::this_thread::sleep_for(100ms);
  const std::size_t mapped_after = ::mallinfo2().hblkhd;
  EXPECT_LT(mapped_after, mapped_before + 4 * 1024 * 1024) << "held " << (mapped_after - mapped_before) << " bytes";
  // Each is still a working connection.
  for (auto& client : idle) EXPECT_EQ(client->exchange(get("/")), 200);
}

TEST_F(HttpListenerTest, BodiesThatKeepMovingOutlastTheDeadlineAndTricklesDoNot) {
  ListenerLimits limits;
  limits.request_timeout = 500ms;
  start(limits);
  struct Case {
    const char* name;
    std::size_t chunk;
    int chunks;
    std::chrono::milliseconds pause;
    int status;
  };
  const Case cases[] = {
      {"slow link, 32 KiB each 150 ms", 32 * 1024, 12, 150ms, 200},
      {"trickle, 100 bytes each 100 ms", 100, 20, 100ms, 408},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(listener_->port());
    ASSERT_TRUE(client.send(post_head(c.chunk * static_cast<std::size_t>(c.chunks))));
    for (int i = 0; i < c.chunks; ++i) {
      std::this_thread::sleep_for(c.pause);
      if (!client.send(std::string(c.chunk, 'x'))) break;
    }
    EXPECT_EQ(RawClient::status_of(client.read_to_end(3000ms)), c.status);
  }
}

TEST_F(HttpListenerTest, AnAnswerThatKeepsMovingOutlastsTheWriteDeadline) {
  ListenerLimits limits;
  limits.write_timeout = 300ms;
  start(limits);
  // About 3 MB/s: the answer takes seconds, many times the deadline.
  RawClient reader(listener_->port(), "127.0.0.1", 64 * 1024);
  ASSERT_TRUE(reader.send(get("/big")));
  std::string got;
  const auto until = Clock::now() + 20s;
  while (got.size() < BIG_ANSWER && Clock::now() < until) {
    const std::string part = reader.read_some(64 * 1024, 1000ms);
    if (part.empty()) break;
    got += part;
    std::this_thread::sleep_for(20ms);
  }
  const auto head_end = got.find("\r\n\r\n");
  ASSERT_NE(head_end, std::string::npos);
  EXPECT_EQ(got.size() - head_end - 4, BIG_ANSWER);
}

TEST_F(HttpListenerTest, AnswersPilingUpForSlowReadersHoldBackNewRequests) {
  ListenerLimits limits;
  limits.max_pending_output_bytes = 1024 * 1024;
  start(limits);
  RawClient stalled(listener_->port(), "127.0.0.1", 64 * 1024);
  ASSERT_TRUE(stalled.send(get("/big")));
  std::this_thread::sleep_for(300ms);
  RawClient next(listener_->port());
  ASSERT_TRUE(next.send(get("/")));
  EXPECT_TRUE(next.read_answers(1, 500ms).empty());
  EXPECT_EQ(handled_, 1);
  // Once the stalled answer has gone out, the held request is answered.
  const std::vector<std::string> big = stalled.read_answers(1, 10000ms);
  ASSERT_EQ(big.size(), 1u);
  const std::vector<std::string> answered = next.read_answers(1, 2000ms);
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(RawClient::status_of(answered[0]), 200);
}

}  // namespace
}  // namespace quarrow
