// The browser's HTTP client, run by node (which has the same fetch) against a loopback server
// whose origin is the first argument.
#include "engine/net/fetch_http_client.h"

#include <emscripten.h>

#include <cctype>
#include <new>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using engine::FetchHttpClient;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpResult;

// Scheme, host and port with no slash at the end, since at() appends paths that begin with one.
// main() sets it before the tests run.
std::string origin;

std::string text(const HttpResponse& r) { return std::string(r.body.begin(), r.body.end()); }

// Yields to the page's event loop (asyncify) until the answer is delivered, or 10 s pass.
std::optional<HttpResponse> fetch(FetchHttpClient& client, HttpRequest request) {
    std::optional<HttpResponse> got;
    const int error = client.start(request, [&](const HttpResponse& r) { got = r; });
    EXPECT_EQ(error, 0) << request.url;
    if (error != 0) return std::nullopt;
    // 2000 rounds of 5 ms make up the 10 s. The sleep comes before deliver() because a fetch can
    // only move on while the event loop runs. An empty result means that no answer came, which
    // callers check before they look inside.
    for (int i = 0; i < 2000 && !got; ++i) {
        emscripten_sleep(5);
        client.deliver();
    }
    return got;
}

HttpRequest at(const std::string& path, HttpMethod method = HttpMethod::Get, std::string body = "") {
    HttpRequest r;
    r.url = origin + path;
    r.method = method;
    r.body = std::move(body);
    return r;
}

// Percent-encodes a redirect target so that it travels as one query value: "/landing" becomes
// "%2Flanding", and a ':' becomes "%3A". Without this, a '&' or '#' in the target would cut the
// value short.
std::string query_encoded(const std::string& text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // isalnum is undefined for negative values, and a negative char would also give a bad
        // index into HEX after the shift.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.') {
            out += ch;
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0x0Fu];
        }
    }
    return out;
}

// The count that the server reports at /landings, or -1 when no answer came. Tests compare two
// readings, so landings left over from earlier requests do not matter.
int landings(FetchHttpClient& client) {
    const auto r = fetch(client, at("/landings"));
    return r ? std::stoi(text(*r)) : -1;
}

// A sign-in answered with a redirect: followed within the origin, refused before anything is
// sent anywhere else.
TEST(FetchHttpClient, RedirectsStayWithinTheOrigin) {
    const std::string port = origin.substr(origin.rfind(':') + 1);
    // For a refused target nothing lands, so its method is left empty and is not read.
    struct Case {
        int code;
        std::string to;
        bool followed;
        const char* method;  // of the request that lands
    };
    // 307 and 308 must repeat the POST, while 302 and 303 turn it into a GET. An upper-case scheme
    // is still the same origin. Another host name, another scheme or a missing port (which means
    // 80) is a different one, even where localhost leads to the same machine.
    const Case cases[] = {
        {307, "/landing", true, "POST"},
        {308, "landing", true, "POST"},
        {303, origin + "/landing", true, "GET"},
        {302, "HTTP://127.0.0.1:" + port + "/landing", true, "GET"},
        {307, "http://localhost:" + port + "/landing", false, ""},
        {307, "https://127.0.0.1:" + port + "/landing", false, ""},
        {301, "http://127.0.0.1/landing", false, ""},
        {307, "//localhost:" + port + "/landing", false, ""},
    };
    FetchHttpClient client;
    const int before = landings(client);
    int followed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.to);
        const auto r = fetch(client, at("/redirect?code=" + std::to_string(c.code) + "&to=" + query_encoded(c.to),
                                        HttpMethod::Post, "{\"password\":\"secret\"}"));
        ASSERT_TRUE(r);
        if (!c.followed) {
            EXPECT_EQ(r->result, HttpResult::RequestFailed);
            EXPECT_TRUE(r->body.empty());
            continue;
        }
        ++followed;
        EXPECT_EQ(r->result, HttpResult::Success);
        EXPECT_EQ(r->status_code, 200);
        EXPECT_NE(text(*r).find(std::string("\"method\": \"") + c.method + "\""), std::string::npos) << text(*r);
    }
    // Four of the targets are followed, so the count must rise by exactly four. The result codes
    // alone would not show a request that was sent first and reported as failed afterwards.
    EXPECT_EQ(landings(client), before + followed) << "a refused redirect was followed";
}

// A loop has to end with its own result code rather than run into the 10 s wait of fetch(), which
// would return nothing.
TEST(FetchHttpClient, RedirectLoopEndsAtTheLimit) {
    FetchHttpClient client;
    const auto r = fetch(client, at("/loop"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, HttpResult::RedirectLimitReached);
}

TEST(FetchHttpClient, SendsMethodHeadersAndBodyAndHandsBackTheAnswer) {
    FetchHttpClient client;
    HttpRequest request = at("/echo", HttpMethod::Post, "{\"a\":1}");
    request.headers = {"Accept: application/json", "Content-Type: application/json", "Authorization: Bearer t0k"};
    const auto r = fetch(client, request);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, HttpResult::Success);
    EXPECT_EQ(r->status_code, 200);
    const std::string body = text(*r);
    // The echo is JSON text, so the quotes inside the sent body come back escaped: {"a":1} is
    // looked for as {\"a\":1}. Header names are expected in lower case.
    for (const char* part : {"\"method\": \"POST\"", "\"body\": \"{\\\"a\\\":1}\"", "\"authorization\": \"Bearer t0k\"",
                             "\"content-type\": \"application/json\""})
        EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
    bool reply_header = false;
    // Reply headers arrive as "name: value" lines with the name in lower case; other lines may
    // surround this one.
    for (const auto& line : r->headers) reply_header = reply_header || line == "x-reply: yes";
    EXPECT_TRUE(reply_header);
    EXPECT_EQ(client.in_flight(), 0);
}

// Success means that an answer arrived, whatever its status. A caller has to look at status_code
// to tell a 404 or 500 from a 200.
TEST(FetchHttpClient, StatusCodesComeBackAsAnswers) {
    FetchHttpClient client;
    for (int code : {404, 500}) {
        const auto r = fetch(client, at("/status?code=" + std::to_string(code)));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->result, HttpResult::Success);
        EXPECT_EQ(r->status_code, code);
    }
}

TEST(FetchHttpClient, BodiesOverTheLimitEndWithoutABody) {
    FetchHttpClient::Options options;
    // The limit itself is allowed: 100000 bytes pass and 100001 do not. Over the limit the body is
    // empty, not cut to size.
    options.max_body_bytes = 100000;
    FetchHttpClient client(options);
    struct Case {
        const char* path;
        HttpResult result;
        std::size_t size;
    };
    const Case cases[] = {
        {"/big?n=100000", HttpResult::Success, 100000},
        {"/big?n=100001", HttpResult::BodySizeLimitExceeded, 0},         // declared too long
        {"/stream?n=300000", HttpResult::BodySizeLimitExceeded, 0},      // found too long on the way
        {"/stream?n=50000", HttpResult::Success, 50000},
    };
    for (const Case& c : cases) {
        const auto r = fetch(client, at(c.path));
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->result, c.result) << c.path;
        EXPECT_EQ(r->body.size(), c.size) << c.path;
    }
}

TEST(FetchHttpClient, TimeOutAndRefusedConnectionAreTransportFailures) {
    FetchHttpClient client;
    // Has to expire well within the 10 s that fetch() waits, or the test would get no result to
    // look at.
    client.set_timeout(0.5);
    const auto slow = fetch(client, at("/slow"));
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->result, HttpResult::Timeout);
    EXPECT_EQ(slow->status_code, 0);
    // Raised again so that the next request ends by its refused connection and not by the short
    // timeout.
    client.set_timeout(30.0);
    HttpRequest closed;
    closed.url = "http://127.0.0.1:9/";  // the discard port: nothing listens
    const auto refused = fetch(client, closed);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result, HttpResult::CantConnect);
}

// Errors found before sending come back from start() itself as a nonzero number, and the callback
// is never called for them.
TEST(FetchHttpClient, RefusesWhatCannotBeSentWithTheCurlClientsNumbers) {
    FetchHttpClient client;
    struct Case {
        std::string url;
        std::string header;
        int error;
    };
    // The line break in the first bad header would turn one header into two on the wire. An empty
    // header column means that no header is set.
    const Case cases[] = {
        {"", "", FetchHttpClient::START_INVALID_URL},
        {"not a url", "", FetchHttpClient::START_INVALID_URL},
        {"ftp://127.0.0.1/x", "", FetchHttpClient::START_UNSUPPORTED_SCHEME},
        {origin + "/echo", "X-A: 1\r\nX-B: 2", FetchHttpClient::START_INVALID_HEADER},
        {origin + "/echo", "no colon here", FetchHttpClient::START_INVALID_HEADER},
    };
    for (const Case& c : cases) {
        HttpRequest r;
        r.url = c.url;
        if (!c.header.empty()) r.headers = {c.header};
        bool called = false;
        EXPECT_EQ(client.start(r, [&](const HttpResponse&) { called = true; }), c.error) << c.url << c.header;
        // Gives a wrongly queued answer its chance to arrive, so that the check on called means
        // something.
        client.deliver();
        EXPECT_FALSE(called);
    }
    EXPECT_EQ(client.in_flight(), 0);
}

TEST(FetchHttpClient, AClientThatGoesAwayHearsNothingMore) {
    // The next client at the same address numbers its requests from 1 again: the old answer
    // must not reach it as its own.
    alignas(FetchHttpClient) unsigned char storage[sizeof(FetchHttpClient)];
    bool old_called = false;
    // Placement new puts both clients at the same address, which an ordinary allocation would not
    // promise. The storage is raw bytes, so each destructor is called by hand.
    auto* old_client = new (storage) FetchHttpClient();
    ASSERT_EQ(old_client->start(at("/echo"), [&](const HttpResponse&) { old_called = true; }), 0);
    old_client->~FetchHttpClient();
    std::optional<HttpResponse> got;
    auto* client = new (storage) FetchHttpClient();
    ASSERT_EQ(client->start(at("/slow"), [&](const HttpResponse& r) { got = r; }), 0);
    // 60 rounds of 5 ms give about 300 ms: time for the old /echo answer to turn up, but too short
    // for /slow. The new request must therefore still be in flight at the end.
    for (int i = 0; i < 60; ++i) {
        emscripten_sleep(5);
        client->deliver();
    }
    EXPECT_FALSE(old_called);
    EXPECT_FALSE(got) << "the old client's answer went to the new one";
    EXPECT_EQ(client->in_flight(), 1);
    client->~FetchHttpClient();
}

}  // namespace

// InitGoogleTest takes its own flags out of argv first, so the origin is argv[1] whether or not
// flags were given. Without an origin the program ends with 2 before any test runs.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) return 2;
    origin = argv[1];
    return RUN_ALL_TESTS();
}
