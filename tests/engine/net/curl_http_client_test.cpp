#include "engine/net/curl_http_client.h"

#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/raw_socket.h"
#include "tests/support/server_thread.h"
#include "tests/support/test_certificate.h"

namespace {

using engine::CurlHttpClient;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpResult;
using kelbix::testing::RawSocket;
using kelbix::testing::ServerThread;
using kelbix::testing::TestCertificate;
using Clock = std::chrono::steady_clock;

constexpr auto DEADLINE = std::chrono::seconds(5);

std::string body_text(const HttpResponse& response) {
    return std::string(response.body.begin(), response.body.end());
}

// The value of the first header line named `name` (any case); nullopt when there is none.
std::optional<std::string> header_value(const HttpResponse& response, const std::string& name) {
    for (const auto& line : response.headers) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon != name.size()) continue;
        const bool same = std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
        if (!same) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        return value;
    }
    return std::nullopt;
}

HttpRequest get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

HttpRequest with_header(HttpRequest request, std::string line) {
    request.headers.push_back(std::move(line));
    return request;
}

// Starts the request and calls deliver() until its completion has run, for a few seconds at most.
HttpResponse run(CurlHttpClient& client, const HttpRequest& request) {
    auto got = std::make_shared<std::optional<HttpResponse>>();
    const int error = client.start(request, [got](const HttpResponse& response) { *got = response; });
    EXPECT_EQ(error, 0) << request.url;
    const auto deadline = Clock::now() + DEADLINE;
    while (error == 0 && !got->has_value() && Clock::now() < deadline) {
        client.deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(got->has_value()) << "no answer from " << request.url;
    HttpResponse none;
    none.result = HttpResult::RequestFailed;
    return got->value_or(none);
}

// Answers one connection with fixed bytes, then closes it: for replies no real server sends.
class CannedServer {
public:
    explicit CannedServer(std::string reply) : socket_(true), reply_(std::move(reply)) {
        thread_ = std::thread([this] { serve(); });
    }
    ~CannedServer() { thread_.join(); }
    CannedServer(const CannedServer&) = delete;
    CannedServer& operator=(const CannedServer&) = delete;

    int port() const { return socket_.port(); }

private:
    void serve() {
        pollfd waiting{socket_.fd(), POLLIN, 0};
        if (::poll(&waiting, 1, 3000) != 1) return;
        const int connection = ::accept(socket_.fd(), nullptr, nullptr);
        if (connection < 0) return;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd reading{connection, POLLIN, 0};
            if (::poll(&reading, 1, 3000) != 1) break;
            const auto got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        if (!reply_.empty()) static_cast<void>(::send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL));
        ::close(connection);
    }

    RawSocket socket_;
    std::string reply_;
    std::thread thread_;
};

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto echo = [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("X-Echo", request.get_header_value("X-Test"));
            response.set_content(request.method + "\n" + request.body, "text/plain");
        };
        server.Get("/echo", echo);
        server.Post("/echo", echo);
        server.Put("/echo", echo);
        server.Get("/status/404", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such thing", "text/plain");
        });
        server.Get("/status/500", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("<html><body>Internal error</body></html>", "text/html");
        });
        server.Get("/bytes/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
            const auto size = std::stoul(request.matches[1]);
            response.set_content(std::string(size, 'b'), "application/octet-stream");
        });
        server.Get("/chunked/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
            const auto size = std::stoul(request.matches[1]);
            response.set_chunked_content_provider(
                "application/octet-stream", [size](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= size) {
                        sink.done();
                        return true;
                    }
                    const std::string piece(std::min<std::size_t>(256, size - offset), 'c');
                    return sink.write(piece.data(), piece.size());
                });
        });
        server.Get("/hop", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Hop", "1");
            response.set_redirect("/final");
        });
        server.Get("/final", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Final", "yes");
            response.set_content("landed", "text/plain");
        });
        server.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/loop");
        });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1:1/file");
        });
        server.Get("/bad-gzip", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content("this is not gzip at all", "application/octet-stream");
        });
        server.Get("/noted", [this](const httplib::Request&, httplib::Response& response) {
            handled = true;
            response.set_content("noted", "text/plain");
        });
        thread = std::make_unique<ServerThread>(server);
        ASSERT_GT(thread->port(), 0);
    }
    void TearDown() override { thread.reset(); }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(thread->port()) + path;
    }

    httplib::Server server;
    std::unique_ptr<ServerThread> thread;
    std::atomic<bool> handled{false};
};

TEST_F(HttpServerTest, MethodsCarryBodyAndHeadersBothWays) {
    struct Case {
        HttpMethod method;
        const char* body;
        const char* echoed;
    };
    const Case cases[] = {
        {HttpMethod::Get, "", "GET\n"},
        {HttpMethod::Post, "{\"name\":\"kelbix\"}", "POST\n{\"name\":\"kelbix\"}"},
        {HttpMethod::Put, "put body", "PUT\nput body"},
        {HttpMethod::Post, "", "POST\n"},
    };
    CurlHttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.echoed);
        HttpRequest request;
        request.url = url("/echo");
        request.method = c.method;
        request.headers = {"X-Test: hello there", "Content-Type: application/json"};
        request.body = c.body;
        const HttpResponse response = run(client, request);
        EXPECT_EQ(response.result, HttpResult::Success);
        EXPECT_EQ(response.status_code, 200);
        EXPECT_EQ(body_text(response), c.echoed);
        EXPECT_EQ(header_value(response, "X-Echo").value_or("?"), "hello there");
        EXPECT_EQ(header_value(response, "Content-Type").value_or("?"), "text/plain");
        for (const auto& line : response.headers) {
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
            EXPECT_NE(line.rfind("HTTP/", 0), 0u) << "status line among the headers";
        }
    }
    EXPECT_EQ(client.in_flight(), 0);
}

TEST_F(HttpServerTest, ErrorStatusesAreAnsweredRequestsWithTheirBody) {
    CurlHttpClient client;
    const HttpResponse missing = run(client, get(url("/status/404")));
    EXPECT_EQ(missing.result, HttpResult::Success);
    EXPECT_EQ(missing.status_code, 404);
    EXPECT_EQ(body_text(missing), "no such thing");

    const HttpResponse failed = run(client, get(url("/status/500")));
    EXPECT_EQ(failed.result, HttpResult::Success);
    EXPECT_EQ(failed.status_code, 500);
    EXPECT_EQ(body_text(failed), "<html><body>Internal error</body></html>");
}

TEST_F(HttpServerTest, RedirectsAreFollowedAndOnlyTheLastResponseIsKept) {
    CurlHttpClient client;
    const HttpResponse landed = run(client, get(url("/hop")));
    EXPECT_EQ(landed.result, HttpResult::Success);
    EXPECT_EQ(landed.status_code, 200);
    EXPECT_EQ(body_text(landed), "landed");
    EXPECT_EQ(header_value(landed, "X-Final").value_or("?"), "yes");
    EXPECT_FALSE(header_value(landed, "X-Hop").has_value());
    EXPECT_FALSE(header_value(landed, "Location").has_value());
}

TEST_F(HttpServerTest, BodySizeLimit) {
    struct Case {
        const char* path;
        HttpResult result;
    };
    const Case cases[] = {
        {"/bytes/1000", HttpResult::Success},
        {"/chunked/1000", HttpResult::Success},
        {"/bytes/1001", HttpResult::BodySizeLimitExceeded},    // length declared up front
        {"/chunked/5000", HttpResult::BodySizeLimitExceeded},  // length known only at the end
    };
    CurlHttpClient::Options options;
    options.max_body_bytes = 1000;
    CurlHttpClient client(options);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResponse response = run(client, get(url(c.path)));
        EXPECT_EQ(response.result, c.result);
        EXPECT_EQ(response.body.size(), c.result == HttpResult::Success ? 1000u : 0u);
    }
}

TEST_F(HttpServerTest, TransportFailuresAreNamed) {
    RawSocket closed(false);
    ASSERT_GT(closed.port(), 0);
    struct Case {
        std::string url;
        HttpResult result;
    };
    const Case cases[] = {
        {url("/loop"), HttpResult::RedirectLimitReached},
        {url("/to-file"), HttpResult::RequestFailed},  // only http and https, redirects too
        {url("/bad-gzip"), HttpResult::BodyDecompressFailed},
        {"http://127.0.0.1:" + std::to_string(closed.port()) + "/", HttpResult::CantConnect},
    };
    CurlHttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const HttpResponse response = run(client, get(c.url));
        EXPECT_EQ(response.result, c.result);
        EXPECT_TRUE(response.body.empty());
    }
}

TEST(CurlHttpClientTest, BrokenRepliesAreNamed) {
    struct Case {
        const char* reply;
        HttpResult result;
    };
    const Case cases[] = {
        {"", HttpResult::NoResponse},
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", HttpResult::ChunkedBodySizeMismatch},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc", HttpResult::ChunkedBodySizeMismatch},
    };
    CurlHttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        CannedServer server(c.reply);
        ASSERT_GT(server.port(), 0);
        const HttpResponse response = run(client, get("http://127.0.0.1:" + std::to_string(server.port()) + "/"));
        EXPECT_EQ(response.result, c.result);
        EXPECT_TRUE(response.body.empty());
    }
}

TEST(CurlHttpClientTest, SilentServerTimesOut) {
    RawSocket silent(true);
    ASSERT_GT(silent.port(), 0);
    CurlHttpClient client;
    client.set_timeout(1.0);
    const HttpResponse response = run(client, get("http://127.0.0.1:" + std::to_string(silent.port()) + "/"));
    EXPECT_EQ(response.result, HttpResult::Timeout);
    EXPECT_EQ(response.status_code, 0);
}

TEST(CurlHttpClientTest, TimeoutCapBoundsWhatTheCallerAsksFor) {
    RawSocket silent(true);
    ASSERT_GT(silent.port(), 0);
    CurlHttpClient::Options options;
    options.max_timeout_seconds = 0.5;
    CurlHttpClient client(options);
    for (const double asked : {30.0, 0.0}) {
        SCOPED_TRACE(asked);
        client.set_timeout(asked);
        // Uncapped, no answer would come within run()'s few seconds.
        const HttpResponse response = run(client, get("http://127.0.0.1:" + std::to_string(silent.port()) + "/"));
        EXPECT_EQ(response.result, HttpResult::Timeout);
    }
}

TEST(CurlHttpClientTest, RequestsThatCannotStartAreRefusedAtOnce) {
    struct Case {
        HttpRequest request;
        int error;
    };
    const Case cases[] = {
        {get(""), CurlHttpClient::START_INVALID_URL},
        {get("no scheme here"), CurlHttpClient::START_INVALID_URL},
        {get("http://"), CurlHttpClient::START_INVALID_URL},
        {get("http://127.0.0.1/a b"), CurlHttpClient::START_INVALID_URL},
        {get("ftp://127.0.0.1/file"), CurlHttpClient::START_UNSUPPORTED_SCHEME},
        {get("file:///etc/hostname"), CurlHttpClient::START_UNSUPPORTED_SCHEME},
        {get("gopher://127.0.0.1/"), CurlHttpClient::START_UNSUPPORTED_SCHEME},
        {get("made-up://127.0.0.1/"), CurlHttpClient::START_UNSUPPORTED_SCHEME},
        {with_header(get("http://127.0.0.1/"), "X-Test: a\r\nX-Injected: b"), CurlHttpClient::START_INVALID_HEADER},
    };
    CurlHttpClient client;
    bool called = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.url);
        EXPECT_EQ(client.start(c.request, [&called](const HttpResponse&) { called = true; }), c.error);
        EXPECT_EQ(client.in_flight(), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.deliver();
    EXPECT_FALSE(called);
}

TEST_F(HttpServerTest, CompletionsRunOnlyInDeliverOnItsThread) {
    CurlHttpClient client;
    int calls = 0;
    std::thread::id called_on;
    ASSERT_EQ(client.start(get(url("/noted")),
                           [&](const HttpResponse& response) {
                               ++calls;
                               called_on = std::this_thread::get_id();
                               EXPECT_EQ(body_text(response), "noted");
                               EXPECT_EQ(client.in_flight(), 0);
                           }),
              0);
    EXPECT_EQ(client.in_flight(), 1);

    // The answer arrives without deliver(); the completion must still wait for it.
    const auto deadline = Clock::now() + DEADLINE;
    while (!handled && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(handled);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(client.in_flight(), 1);

    while (calls == 0 && Clock::now() < deadline + DEADLINE) {
        client.deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(called_on, std::this_thread::get_id());
    client.deliver();
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpServerTest, CompletionMayStartTheNextRequest) {
    CurlHttpClient client;
    std::vector<std::string> bodies;
    ASSERT_EQ(client.start(get(url("/bytes/3")),
                           [&](const HttpResponse& first) {
                               bodies.push_back(body_text(first));
                               EXPECT_EQ(client.start(get(url("/final")),
                                                      [&](const HttpResponse& second) {
                                                          bodies.push_back(body_text(second));
                                                      }),
                                         0);
                           }),
              0);
    const auto deadline = Clock::now() + DEADLINE;
    while (bodies.size() < 2 && Clock::now() < deadline) {
        client.deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"bbb", "landed"}));
    EXPECT_EQ(client.in_flight(), 0);
}

TEST(CurlHttpClientTest, DestructorDropsRequestsInFlightPromptly) {
    RawSocket silent(true);
    ASSERT_GT(silent.port(), 0);
    bool called = false;
    const auto began = Clock::now();
    {
        CurlHttpClient client;  // 30-second time-out: only stopping can end these
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(client.start(get("http://127.0.0.1:" + std::to_string(silent.port()) + "/"),
                                   [&called](const HttpResponse&) { called = true; }),
                      0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        client.deliver();
        EXPECT_EQ(client.in_flight(), 3);
    }
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(3));
    EXPECT_FALSE(called);
}

TEST(CurlHttpClientTest, HttpsTrustsOnlyAVerifiedCertificate) {
    TestCertificate certificate;
    ASSERT_TRUE(certificate.ready());
    httplib::SSLServer server(certificate.cert_file().c_str(), certificate.key_file().c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/secure", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("sealed", "text/plain");
    });
    ServerThread thread(server);
    ASSERT_GT(thread.port(), 0);
    const std::string port = std::to_string(thread.port());

    struct Case {
        const char* name;
        std::string url;
        bool trust_test_ca;
        HttpResult result;
    };
    const Case cases[] = {
        {"trusted", "https://127.0.0.1:" + port + "/secure", true, HttpResult::Success},
        {"system CAs only", "https://127.0.0.1:" + port + "/secure", false, HttpResult::TlsHandshakeError},
        {"name not on the certificate", "https://localhost:" + port + "/secure", true, HttpResult::TlsHandshakeError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CurlHttpClient::Options options;
        if (c.trust_test_ca) options.ca_file = certificate.cert_file();
        CurlHttpClient client(options);
        const HttpResponse response = run(client, get(c.url));
        EXPECT_EQ(response.result, c.result);
        EXPECT_EQ(body_text(response), c.result == HttpResult::Success ? "sealed" : "");
    }
}

// A sign-in sent over HTTPS and answered with a redirect: followed within the origin, refused
// before anything is sent anywhere else.
TEST(CurlHttpClientTest, RedirectsStayWithinTheOrigin) {
    TestCertificate certificate;
    ASSERT_TRUE(certificate.ready());
    std::atomic<int> elsewhere{0};
    const auto count_elsewhere = [&elsewhere](const httplib::Request&, httplib::Response& response) {
        ++elsewhere;
        response.set_content("leaked", "text/plain");
    };
    httplib::Server plain;
    plain.Post("/login", count_elsewhere);
    plain.Get("/login", count_elsewhere);
    httplib::SSLServer other(certificate.cert_file().c_str(), certificate.key_file().c_str());
    other.Post("/login", count_elsewhere);
    other.Get("/login", count_elsewhere);
    httplib::SSLServer service(certificate.cert_file().c_str(), certificate.key_file().c_str());
    ASSERT_TRUE(service.is_valid() && other.is_valid());
    service.Post("/login", [](const httplib::Request& request, httplib::Response& response) {
        response.status = 307;
        response.set_header("Location", request.get_param_value("to"));
    });
    service.Post("/final", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("signed in: " + request.body, "text/plain");
    });
    ServerThread plain_thread(plain);
    ServerThread other_thread(other);
    ServerThread service_thread(service);
    ASSERT_GT(plain_thread.port(), 0);
    ASSERT_GT(other_thread.port(), 0);
    ASSERT_GT(service_thread.port(), 0);
    const std::string port = std::to_string(service_thread.port());

    struct Case {
        std::string to;
        bool followed;
    };
    const Case cases[] = {
        {"/final", true},
        {"final", true},
        {"https://127.0.0.1:" + port + "/final", true},
        {"HTTPS://127.0.0.1:" + port + "/final", true},
        {"http://127.0.0.1:" + std::to_string(plain_thread.port()) + "/login", false},
        {"http://127.0.0.1:" + port + "/final", false},
        {"https://127.0.0.1:" + std::to_string(other_thread.port()) + "/login", false},
        {"//127.0.0.1:" + std::to_string(other_thread.port()) + "/login", false},
        {"https://localhost:" + port + "/final", false},
        {"https://127.0.0.1/final", false},
    };
    CurlHttpClient::Options options;
    options.ca_file = certificate.cert_file();
    CurlHttpClient client(options);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        HttpRequest request;
        request.url = "https://127.0.0.1:" + port + "/login?to=" + httplib::detail::encode_query_param(c.to);
        request.method = HttpMethod::Post;
        request.body = R"({"email":"a@b.c","password":"secret"})";
        const HttpResponse response = run(client, request);
        if (c.followed) {
            EXPECT_EQ(response.result, HttpResult::Success);
            EXPECT_EQ(response.status_code, 200);
            EXPECT_EQ(body_text(response), "signed in: " + request.body);
        } else {
            EXPECT_EQ(response.result, HttpResult::RequestFailed);
            EXPECT_TRUE(response.body.empty());
        }
    }
    EXPECT_EQ(elsewhere.load(), 0) << "a refused redirect reached another server";
}

}  // namespace
