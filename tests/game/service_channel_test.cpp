/*
 * Checks how the game controller exchanges requests with its web service, from building the URL
 * and headers to the status and message each answer leaves behind. A scripted client holds the
 * single request in flight. A test sends one through _qw_request, answers it with reply or
 * reply_failure, and compares the controller's qw_ fields, the sent list and the account file.
 * start() must come before any request is sent, and what it schedules goes out once end_frame()
 * runs the deferred calls. Completing a request can itself send another, a retry in the other
 * route mode or the next queued download, so several tests count what was sent.
 */
#include <string>
#include <vector>

#include "tests/game/service_fixture.h"

namespace kelbix::testing {
namespace {

using engine::HttpMethod;
using engine::HttpResult;
using nlohmann::ordered_json;

// Adds shorthands to the shared fixture. It does not call start(), so a test can first write the
// account file or change the platform.
class Channel : public ServiceTest {
protected:
    // Sends a request under a tag and answers it.
    void exchange(const std::string& tag, int status_code, const std::string& body, const std::string& slug = "") {
        // The channel must be idle here. A busy one refuses the new request, and the reply would
        // then answer the older request under the wrong tag.
        game._qw_request("/route", HttpMethod::Get, ordered_json::object(), tag, slug);
        reply(status_code, body);
    }
    // Sets the token in memory and writes no account file. Queued downloads need a token to go
    // out, so the download tests call this after start().
    void sign_in_directly() { game.qw_token = "tok-1"; }
};

// The headers are compared as whole lists, so their order counts as well as their content. The
// token is read at each call, which is why setting it between two calls changes the next list.
TEST_F(Channel, HeadersInOrderWithAndWithoutBodyAndToken) {
    const std::vector<std::string> base = {"Accept: application/json", "User-Agent: QuarrowOmbrel/kelbix"};
    EXPECT_EQ(game._qw_headers(false), base);
    auto with_body = base;
    with_body.push_back("Content-Type: application/json");
    EXPECT_EQ(game._qw_headers(true), with_body);
    game.qw_token = "abc";
    auto signed_in = with_body;
    signed_in.push_back("Authorization: Bearer abc");
    EXPECT_EQ(game._qw_headers(true), signed_in);
    // Without a body the Content-Type line drops out and the token moves up to third place.
    EXPECT_EQ(game._qw_headers(false), (std::vector<std::string>{base[0], base[1], "Authorization: Bearer abc"}));
}

// Each route is built twice on one controller, once per mode, which shows that the flag is read on
// every call.
TEST_F(Channel, UrlsInBothRouteModes) {
    start();
    struct Case {
        const char* route;
        const char* clean;
        const char* query;
    };
    // Clean mode appends the route as it stands and adds a missing leading slash. Query mode
    // percent-encodes the path up to the first question mark and joins the rest unchanged with an
    // ampersand, so "/packs?app=kelbix" gives "route=%2Fpacks&app=kelbix". An empty query, as in
    // "/save?", adds nothing, and a second question mark stays in the query. The last row shows
    // the encoding byte by byte: the two bytes of the accented letter become %C3%A9, a space %20
    // and a plus %2B, while hyphen, underscore, dot and tilde stay.
    const Case cases[] = {
        {"/me/library", "/me/library", "/index.php?route=%2Fme%2Flibrary"},
        {"health", "/health", "/index.php?route=%2Fhealth"},
        {"/packs?app=kelbix", "/packs?app=kelbix", "/index.php?route=%2Fpacks&app=kelbix"},
        {"/save?", "/save?", "/index.php?route=%2Fsave"},
        {"/download/pack?slug=a%20b?c", "/download/pack?slug=a%20b?c",
         "/index.php?route=%2Fdownload%2Fpack&slug=a%20b?c"},
        {"/x-y_z.~/\xC3\xA9 +", "/x-y_z.~/\xC3\xA9 +", "/index.php?route=%2Fx-y_z.~%2F%C3%A9%20%2B"},
    };
    for (const Case& c : cases) {
        game.qw_use_query_routes = false;
        EXPECT_EQ(game._qw_build_url(c.route), std::string(API) + c.clean) << c.route;
        game.qw_use_query_routes = true;
        EXPECT_EQ(game._qw_build_url(c.route), std::string(API) + c.query) << c.route;
    }
    EXPECT_EQ(game._qw_route_mode_label(), "index.php fallback");
    game.qw_use_query_routes = false;
    EXPECT_EQ(game._qw_route_mode_label(), "clean URL");
}

// Without an account file, set-up schedules a health check instead of a library sync. The test
// follows it from the deferred queue to the final status.
TEST_F(Channel, SetUpSignedOutChecksHealthAfterStartUp) {
    start();
    EXPECT_EQ(game.QW_API_BASE, API);
    EXPECT_EQ(game.QW_STORE_BASE, "https://quarrow.example/quarrow/");
    EXPECT_EQ(http.timeout_seconds, 30.0);
    EXPECT_TRUE(http.sent.empty()) << "the check waits for the end of start-up";
    end_frame();
    // An assertion that stops the test, because the lines below read the last request sent.
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.last().url, std::string(API) + "/health");
    EXPECT_EQ(http.last().method, HttpMethod::Get);
    EXPECT_EQ(http.last().body, "");
    // The tag doubles as the busy mark and as the text after "Connecting:". Completion empties it
    // again, which is checked at the end.
    EXPECT_EQ(game.qw_pending_request, "health");
    EXPECT_EQ(game.qw_last_status, "Connecting: health");
    reply(200, R"({"ok":true,"service":"quarrow"})");
    EXPECT_EQ(game.qw_last_status, "Connected to Quarrow (clean URL)");
    EXPECT_EQ(game.last_message, "Quarrow connected.");
    EXPECT_EQ(game.qw_last_http_code, 200);
    EXPECT_EQ(game.qw_pending_request, "");
}

// The account file has to exist before start(), which reads the token from it. That token turns
// the scheduled call into a library sync.
TEST_F(Channel, SetUpSignedInSyncsTheLibraryAfterStartUp) {
    write_file(Main::QW_ACCOUNT_PATH, R"({"token":"tok-9","email":"a@b.c","display_name":"Ann"})");
    start();
    end_frame();
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.last().url, std::string(API) + "/me/library");
    // The token header comes last in the list, so back() is enough to find it.
    EXPECT_EQ(http.last().headers.back(), "Authorization: Bearer tok-9");
    EXPECT_EQ(game.qw_pending_request, "library");
}

// Covers two ways to end up without a client: an origin that is not https, and a platform that
// offers no HTTP client. In both cases the calls must answer with a message rather than use a null
// pointer.
TEST_F(Channel, RefusedOrMissingClientLeavesTheGameOffline) {
    for (const char* origin : {"http://quarrow.example", "ftp://quarrow.example", ""}) {
        Platform p = platform;
        p.service_origin = origin;
        // Built on a changed copy of the platform, so the fixture's own controller and origin stay
        // as they were. The copy still points at the shared deferred queue, and that queue being
        // empty proves nothing was scheduled.
        Main offline(p);
        offline._qw_setup();
        EXPECT_EQ(offline.qw_http, nullptr) << origin;
        EXPECT_TRUE(deferred.empty()) << origin;
        offline._qw_check_health();
        EXPECT_EQ(offline.last_message, "Quarrow client is not ready.") << origin;
        EXPECT_EQ(offline.last_message_seconds, 1.6);
    }
    Platform p = platform;
    p.http = nullptr;
    Main offline(p);
    offline._qw_setup();
    offline._qw_sync_library();
    // The sign-in check comes before the client check. The same call therefore gives the log-in
    // message first and the "not ready" message once a token is set.
    EXPECT_EQ(offline.last_message, "Log in first to sync owned packs.");
    offline.qw_token = "t";
    offline._qw_sync_library();
    EXPECT_EQ(offline.last_message, "Quarrow client is not ready.");
    EXPECT_TRUE(http.sent.empty());
}

// One request can be in flight at a time. A second one is dropped with a message and is not
// queued.
TEST_F(Channel, OneRequestAtATime) {
    start();
    occupy("save_post");
    game.qw_last_status = "status before";
    game._qw_request("/me/library", HttpMethod::Get, ordered_json::object(), "library");
    EXPECT_EQ(game.last_message, "Server request already running: save_post");
    EXPECT_EQ(game.last_message_seconds, 1.4);
    EXPECT_EQ(game.qw_last_status, "status before");
    // The refusal happens before any of the qw_last_ fields are written, so they still describe
    // the request that is running.
    EXPECT_EQ(game.qw_last_route, "/busy");
    // Emptied so that the silence of the health check can be told apart from the message the
    // refused request left.
    game.last_message.clear();
    game._qw_check_health();  // silent while busy
    EXPECT_EQ(game.last_message, "");
    EXPECT_EQ(game.qw_last_status, "status before");
    EXPECT_EQ(http.sent.size(), 1u);
    reply(200, R"({"ok":true})");
    EXPECT_EQ(game.qw_pending_request, "");
    game._qw_check_health();
    EXPECT_EQ(http.sent.size(), 2u) << "a refused request is not sent later, a new one goes out";
}

// The payload becomes a body for POST and is dropped for GET, whatever it holds.
TEST_F(Channel, BodiesForPostOnly) {
    start();
    game._qw_request("/auth/logout", HttpMethod::Post, ordered_json::object(), "logout");
    // An empty object is sent as two braces, not as an empty body, so the answerer still receives
    // valid JSON of the declared type.
    EXPECT_EQ(http.last().body, "{}");
    EXPECT_EQ(http.last().headers.back(), "Content-Type: application/json");
    reply(200, R"({"ok":true})");
    game._qw_request("/purchase/pack", HttpMethod::Post, ordered_json{{"pack_slug", "sky"}}, "purchase_pack", "sky");
    EXPECT_EQ(http.last().body, R"({"pack_slug":"sky"})");
    EXPECT_EQ(game.qw_last_payload, (ordered_json{{"pack_slug", "sky"}}));
    EXPECT_EQ(game.qw_pending_pack_slug, "sky");
    reply(200, R"({"ok":true})");
    game._qw_request("/me/library", HttpMethod::Get, ordered_json{{"ignored", 1}}, "library");
    EXPECT_EQ(http.last().body, "");
    // Two headers remain: no Content-Type because there is no body, and no token because nobody is
    // signed in.
    EXPECT_EQ(http.last().headers.size(), 2u);
}

// When the client refuses to start, the pending tag is cleared again, or every later request would
// be turned away as busy. The URL and route were recorded before the attempt and stay readable.
TEST_F(Channel, RequestThatDoesNotStart) {
    start();
    http.start_error = 7;
    game._qw_request("/me/library", HttpMethod::Get, ordered_json::object(), "library");
    EXPECT_EQ(game.qw_pending_request, "");
    EXPECT_EQ(game.qw_last_status, "Request failed to start: 7");
    EXPECT_EQ(game.last_message, "Request failed to start: 7");
    EXPECT_EQ(game.last_message_seconds, 2.0);
    EXPECT_EQ(game.qw_last_url, std::string(API) + "/me/library");
    EXPECT_EQ(game.qw_last_route, "/me/library");
}

// One row of the completion table: the request's tag and route mode, what the transport and server
// answered, and the texts and display time expected afterwards.
struct Outcome {
    const char* tag;
    bool query_routes;
    HttpResult result;
    int status_code;
    const char* body;
    const char* status;  // "$URL" stands for the request's URL
    const char* message;
    double seconds;
};

TEST_F(Channel, EveryCompletionStepSetsItsStatusAndMessage) {
    // The rows that answer 404 or a body that is no JSON object run in query mode, since clean
    // mode would retry them; a failed download with status 500 is not retried in either mode. An
    // answer needs both a success code and a true "ok", except for health, which counts as
    // connected even with "ok" false. A missing error text becomes "Authentication required" for
    // 403 and "Server error" for the other codes shown.
    const Outcome cases[] = {
        {"health", false, HttpResult::CantConnect, 0, "", "Cannot connect to server. URL: $URL",
         "Cannot connect to server", 2.0},
        {"library", true, HttpResult::Timeout, 0, "", "Request timed out. URL: $URL", "Request timed out", 2.0},
        {"health", true, static_cast<HttpResult>(42), 0, "", "Network error 42. URL: $URL", "Network error 42", 2.0},
        {"health", false, HttpResult::Success, 200, R"({"ok":true})", "Connected to Quarrow (clean URL)",
         "Quarrow connected.", 1.2},
        {"health", true, HttpResult::Success, 200, R"({"ok":true})", "Connected to Quarrow (index.php fallback)",
         "Quarrow connected.", 1.2},
        {"health", false, HttpResult::Success, 200, R"({"ok":false})", "Connected to Quarrow (clean URL)",
         "Quarrow connected.", 1.2},
        {"save_post", false, HttpResult::Success, 201, R"({"ok":true})", "Cloud save updated", "Cloud save updated",
         1.2},
        {"library", true, HttpResult::Success, 404, R"({"error":"No such route"})", "HTTP 404: No such route",
         "HTTP 404: No such route", 2.3},
        {"library", true, HttpResult::Success, 404, R"({"ok":false})", "HTTP 404: Server error",
         "HTTP 404: Server error", 2.3},
        {"library", true, HttpResult::Success, 404, "<h1>Not Found</h1>",
         "Bad server response: HTTP 404 \u2014 <h1>Not Found</h1>",
         "Bad server response. Open Account for details.", 2.0},
        {"library", true, HttpResult::Success, 200, "[1,2]", "Bad server response: HTTP 200 \u2014 [1,2]",
         "Bad server response. Open Account for details.", 2.0},
        {"purchase_pack", false, HttpResult::Success, 403, R"({"error":"Age restricted"})", "HTTP 403: Age restricted",
         "HTTP 403: Age restricted", 2.3},
        {"library", false, HttpResult::Success, 403, "{}", "HTTP 403: Authentication required",
         "HTTP 403: Authentication required", 2.3},
        {"save_get", false, HttpResult::Success, 500, R"({"ok":true})", "HTTP 500: Server error",
         "HTTP 500: Server error", 2.3},
        {"save_post", false, HttpResult::Success, 200, R"({"ok":false,"error":"Quota"})", "HTTP 200: Quota",
         "HTTP 200: Quota", 2.3},
        {"download_pack", false, HttpResult::Success, 500, "disk\r\nfull",
         "Pack download failed: HTTP 500 \u2014 disk  full",
         "Pack download failed: HTTP 500", 2.0},
    };
    start();
    for (const Outcome& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.status_code) + " " + c.body);
        game.qw_use_query_routes = c.query_routes;
        // A marker, so a row whose completion sets no message fails instead of passing on the text
        // of the row before.
        game.last_message = "untouched";
        game._qw_request("/route", HttpMethod::Get, ordered_json::object(), c.tag);
        // Read after sending, because the URL depends on the route mode of the row. The transport
        // failures put it into their status.
        const std::string url = game.qw_last_url;
        if (c.result == HttpResult::Success)
            reply(c.status_code, c.body);
        else
            reply_failure(c.result);
        std::string status = c.status;
        if (const auto at = status.find("$URL"); at != std::string::npos) status.replace(at, 4, url);
        EXPECT_EQ(game.qw_last_status, status);
        EXPECT_EQ(game.last_message, c.message);
        EXPECT_EQ(game.last_message_seconds, c.seconds);
        EXPECT_EQ(game.qw_last_http_code, c.status_code);
        EXPECT_EQ(game.qw_pending_request, "");
        EXPECT_EQ(game.qw_use_query_routes, c.query_routes) << "none of these moves the route mode";
    }
}

TEST_F(Channel, TransportResultTexts) {
    // The last row is a value outside the named results. It falls through to the generic text with
    // its number, so 99 gives "Network error 99".
    const std::pair<HttpResult, const char*> cases[] = {
        {HttpResult::Success, "Success"},
        {HttpResult::ChunkedBodySizeMismatch, "Download size mismatch"},
        {HttpResult::CantConnect, "Cannot connect to server"},
        {HttpResult::CantResolve, "DNS lookup failed"},
        {HttpResult::ConnectionError, "Connection error"},
        {HttpResult::TlsHandshakeError, "SSL/TLS handshake failed"},
        {HttpResult::NoResponse, "No response from server"},
        {HttpResult::BodySizeLimitExceeded, "Response too large"},
        {HttpResult::BodyDecompressFailed, "Response decompression failed"},
        {HttpResult::RequestFailed, "Request failed"},
        {HttpResult::DownloadFileCantOpen, "Cannot open download file"},
        {HttpResult::DownloadFileWriteError, "Cannot write download file"},
        {HttpResult::RedirectLimitReached, "Too many redirects"},
        {HttpResult::Timeout, "Request timed out"},
        {static_cast<HttpResult>(99), "Network error 99"},
    };
    for (const auto& [result, text] : cases) EXPECT_EQ(Main::_qw_result_to_text(result), text);
}

// One answer to a clean-URL request and the reason shown when it makes the client change its route
// mode.
struct Retry {
    const char* tag;
    int status_code;
    const char* body;
    const char* reason;  // null: no move to query routes
};

TEST_F(Channel, CleanUrlFailuresMoveToQueryRoutesForGood) {
    // A 404 or 405 moves the mode even with a JSON error in it, and even for a download. Otherwise
    // the body decides: one that is no JSON object moves it, with the code as reason for 200 and
    // 204 and the "non-JSON" text for 401 and 500. JSON after leading white space is fine.
    // Downloads are exempt from the body test, because an archive is not JSON.
    const Retry cases[] = {
        {"library", 404, R"({"error":"Not found"})", "API route returned HTTP 404"},
        {"login", 405, "", "API route returned HTTP 405"},
        {"health", 200, "", "API route returned HTTP 200"},
        {"health", 204, "<html>", "API route returned HTTP 204"},
        {"packs", 200, "[]", "API route returned HTTP 200"},
        {"library", 500, "<html>oops</html>", "Server returned non-JSON"},
        {"library", 401, "Unauthorized", "Server returned non-JSON"},
        {"download_pack", 404, "", "API route returned HTTP 404"},
        {"health", 200, " \n {\"ok\":true}", nullptr},
        {"library", 500, R"({"error":"db"})", nullptr},
        {"download_pack", 200, "PK\x03\x04", nullptr},
        {"download_pack", 500, "<html>", nullptr},
    };
    for (const Retry& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.status_code) + " " + c.body);
        Platform p = platform;
        // A new controller for each row, as the mode stays changed once it has moved.
        Main fresh(p);
        fresh._qw_setup();
        // Drops the start-up call that set-up scheduled, so that none is left behind for a
        // controller which ends with this loop pass.
        deferred = engine::DeferredCalls();
        const ordered_json payload = {{"email", "a@b.c"}};
        fresh._qw_request("/auth/thing?x=1", HttpMethod::Post, payload, c.tag, "slug-1");
        const std::size_t before = http.sent.size();
        http.answer(c.status_code, c.body);
        http.deliver();
        if (!c.reason) {
            EXPECT_FALSE(fresh.qw_use_query_routes);
            EXPECT_EQ(http.sent.size(), before);
            continue;
        }
        EXPECT_TRUE(fresh.qw_use_query_routes);
        EXPECT_EQ(fresh.last_message, std::string(c.reason) + ". Retrying with index.php route mode.");
        EXPECT_EQ(fresh.last_message_seconds, 2.0);
        EXPECT_EQ(fresh.qw_last_status, std::string("Connecting: ") + c.tag);
        // The retry goes out within the same delivery and repeats method, body, tag and slug. Only
        // the URL differs: "?x=1" of the route turns into "&x=1" behind the encoded path.
        ASSERT_EQ(http.sent.size(), before + 1);
        EXPECT_EQ(http.last().url, std::string(API) + "/index.php?route=%2Fauth%2Fthing&x=1");
        EXPECT_EQ(http.last().method, HttpMethod::Post);
        EXPECT_EQ(http.last().body, R"({"email":"a@b.c"})");
        EXPECT_EQ(fresh.qw_pending_request, c.tag);
        EXPECT_EQ(fresh.qw_pending_pack_slug, "slug-1");
        // The mode is stored at the moment it changes, before the retry is answered.
        EXPECT_EQ(account_file()["use_query_routes"], true);
        // In query-route mode the same answer is a plain failure.
        http.answer(c.status_code, c.body);
        http.deliver();
        EXPECT_EQ(http.sent.size(), before + 1);
        EXPECT_EQ(fresh.qw_pending_request, "");
        // The stored mode would otherwise be read by the next row's set-up, which has to begin
        // with clean URLs.
        files.remove(path(Main::QW_ACCOUNT_PATH));
    }
}

TEST_F(Channel, QueryRouteModeSurvivesARestart) {
    start();
    end_frame();
    // Answers the health check with an empty 404, which moves the mode and writes it to the
    // account file. The second controller shares the files and picks it up there.
    reply(404, "");
    ASSERT_TRUE(game.qw_use_query_routes);
    Main next_run(platform);
    next_run._qw_setup();
    EXPECT_TRUE(next_run.qw_use_query_routes);
    EXPECT_EQ(next_run._qw_build_url("/health"), std::string(API) + "/index.php?route=%2Fhealth");
}

TEST_F(Channel, RetryThatCannotStartLeavesTheChannelIdle) {
    start();
    sign_in_directly();
    game._qw_request("/me/library", HttpMethod::Get, ordered_json::object(), "library");
    game.qw_download_queue = {"sky"};
    // Set after the first request has gone out, so it is the retry that fails to start.
    http.start_error = 3;
    reply(404, "");
    EXPECT_TRUE(game.qw_use_query_routes);
    EXPECT_EQ(game.qw_pending_request, "");
    EXPECT_EQ(game.qw_last_status, "Request failed to start: 3");
    // The retry replaces the normal end of the request, so the step that starts the next download
    // is not reached and the queue keeps its entry.
    EXPECT_EQ(game.qw_download_queue, std::vector<std::string>{"sky"}) << "the next download is not tried";
}

TEST_F(Channel, EveryCompletionTriesTheNextDownload) {
    start();
    sign_in_directly();
    game.qw_download_queue = {"sky blue", "forest"};
    // Any completed request gives the queue its turn, even a health check. The slug leaves the
    // queue as its download starts and is percent-encoded in the URL.
    exchange("health", 200, R"({"ok":true})");
    ASSERT_EQ(game.qw_pending_request, "download_pack");
    EXPECT_EQ(game.qw_pending_pack_slug, "sky blue");
    EXPECT_EQ(http.last().url, std::string(API) + "/download/pack?slug=sky%20blue");
    EXPECT_EQ(game.qw_download_queue, std::vector<std::string>{"forest"});
    reply_failure(HttpResult::ConnectionError);
    EXPECT_EQ(game.qw_pending_pack_slug, "forest") << "a failed download is not queued again";
    EXPECT_TRUE(game.qw_download_queue.empty());
}

TEST_F(Channel, UnauthorizedAnswerSignsOut) {
    write_file(Main::QW_ACCOUNT_PATH,
               R"({"token":"tok-9","email":"a@b.c","display_name":"Ann","use_query_routes":true})");
    start();
    end_frame();
    // Queued while the library sync is in flight, so the entry is still waiting when the 401
    // arrives.
    game.qw_download_queue = {"sky"};
    reply(401, R"({"ok":false,"error":"Token expired"})");
    EXPECT_EQ(game.qw_token, "");
    EXPECT_EQ(game.qw_email, "");
    EXPECT_EQ(game.qw_last_status, "Logged out; local mode");
    EXPECT_EQ(game.last_message, "Logged out; local mode");
    EXPECT_EQ(game.last_message_seconds, 2.3);
    ordered_json file = account_file();
    EXPECT_EQ(file["token"], "");
    // Signing out empties the account but keeps the route mode, which belongs to the server and
    // not to the player.
    EXPECT_EQ(file["use_query_routes"], true);
    EXPECT_EQ(game.qw_download_queue, std::vector<std::string>{}) << "the next account's token would be refused";
    EXPECT_EQ(game.qw_pending_request, "");
}

TEST_F(Channel, ExcerptHidesTokensFlattensAndCuts) {
    // A token's value is blanked at any depth, with white space around the colon, with an escaped
    // quote inside, or when the text breaks off before the closing quote. It is found by its text
    // form, so JSON inside HTML is covered too. The word as a value, an escaped quotation in a
    // note, and a null stay. Each carriage return and line feed turns into one space, and the ends
    // are trimmed.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"ok":true,"token":"s3cr3t","user":{"email":"a@b.c"}})",
         R"({"ok":true,"token":"","user":{"email":"a@b.c"}})"},
        {"{\"data\":{\"token\" :\n \"x\\\"y\"},\"token\":\"z\"}", R"({"data":{"token" :  ""},"token":""})"},
        {R"({"token":"cut-off-in-the-mid)", R"({"token":"")"},
        {R"(<pre>{"token": "abc"}</pre>)", R"(<pre>{"token": ""}</pre>)"},
        {R"({"kind":"token","note":"a \"token\": \"kept\""})", R"({"kind":"token","note":"a \"token\": \"kept\""})"},
        {R"({"token":null})", R"({"token":null})"},
        {"\r\n  line one\r\nline two\n\n", "line one  line two"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Main::_qw_excerpt(text), expected) << text;

    EXPECT_EQ(Main::_qw_excerpt(std::string(1000, 'a')), std::string(220, 'a') + "...");
    EXPECT_EQ(Main::_qw_excerpt(std::string(220, 'b')), std::string(220, 'b'));
    // Each letter here takes two bytes. The 230 letters are 460 bytes, and the cut keeps 220
    // letters, or 440 bytes, before the dots.
    std::string wide;
    for (int i = 0; i < 230; ++i) wide += "\xC3\xA9";
    std::string cut;
    for (int i = 0; i < 220; ++i) cut += "\xC3\xA9";
    EXPECT_EQ(Main::_qw_excerpt(wide), cut + "...") << "cut by characters, never inside one";
}

TEST_F(Channel, StoredExcerptOfAnAnswer) {
    start();
    // Query mode keeps this answer, which is not valid JSON, from causing a retry that would
    // replace the excerpt.
    game.qw_use_query_routes = true;
    // The first byte is not valid UTF-8 and is stored as the three-byte replacement character, so
    // the excerpt stays printable text.
    exchange("library", 200, std::string("\xFF") + R"({"token":"abc")");
    EXPECT_EQ(game.qw_last_response_excerpt, "\xEF\xBF\xBD{\"token\":\"\"");
    // An empty answer also replaces the excerpt, so nothing of the library answer is left over.
    exchange("health", 0, "");
    EXPECT_EQ(game.qw_last_response_excerpt, "");
}

// Wraps the inner text in the given number of arrays: depth 2 around "1" gives "[[1]]".
std::string nested(std::size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Answers too deep to parse safely: every one would end the game on its stack once read.
TEST_F(Channel, AnswersNestedTooDeeplyAreRefusedUnread) {
    struct Case {
        const char* tag;
        int status_code;
        std::string body;
        bool refused;
    };
    const std::string deep = nested(300000);
    // The object around the arrays counts as a level. With nested(63) the answer is 64 deep and
    // taken, with nested(64) it is 65 deep and refused. Brackets inside a string do not count,
    // however many there are.
    const Case cases[] = {
        {"library", 200, R"({"ok":true,"owned_packs":[{"slug":"deep","title":)" + deep + "}]}", true},
        {"packs", 200, R"({"ok":true,"packs":[{"slug":"deep","title":)" + deep + "}]}", true},
        {"login", 401, R"({"ok":false,"error":)" + deep + "}", true},
        {"save_get", 200, R"({"ok":true,"save":{"money":)" + deep + "}}", true},
        {"health", 200, R"({"ok":true,"x":)" + nested(64) + "}", true},
        // Up to the bound, and brackets inside a text, are an ordinary answer.
        {"health", 200, R"({"ok":true,"x":)" + nested(63) + "}", false},
        {"health", 200, R"({"ok":true,"x":")" + std::string(300000, '[') + R"("})", false},
    };
    start();
    sign_in_directly();
    game.qw_download_queue = {"sky"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.body.substr(0, 40));
        // Refilled for every row, because the completion of the row before sent this slug off.
        game.qw_download_queue = {"sky"};
        game.qw_token = "tok-1";
        game._qw_request("/route", HttpMethod::Get, ordered_json::object(), c.tag);
        reply(c.status_code, c.body);
        if (!c.refused) {
            EXPECT_EQ(game.qw_last_status, "Connecting: download_pack");
            // Both branches end with the status of the next download, so the message is what tells
            // a taken answer from a refused one.
            EXPECT_EQ(game.last_message, "Quarrow connected.");
        } else {
            EXPECT_EQ(game.qw_last_status, "Connecting: download_pack") << "the next download goes out";
            EXPECT_EQ(game.last_message, "Bad server response: nested too deeply.");
            EXPECT_EQ(game.last_message_seconds, 2.0);
            // The login row carries a 401, which would sign the player out if its content were
            // acted on.
            EXPECT_EQ(game.qw_token, "tok-1") << "nothing of the answer was acted on";
            EXPECT_EQ(game._get_pack("deep"), nullptr);
        }
        EXPECT_EQ(game.qw_pending_request, "download_pack");
        reply_failure(HttpResult::ConnectionError);
    }
    // The queue is empty by now, so no download follows and the status of the refused answer
    // itself can be read.
    game._qw_request("/route", HttpMethod::Get, ordered_json::object(), "library");
    reply(200, R"({"ok":true,"owned_packs":)" + nested(70) + "}");
    EXPECT_EQ(game.qw_last_status, "Bad server response: HTTP 200 \u2014 nested deeper than 64 levels");
    EXPECT_FALSE(game.qw_use_query_routes) << "a hostile answer is no sign of another route mode";
}

// Good answers that set no status of their own, and downloads that empty the queue, must not
// leave the status saying a request is under way once none is.
TEST_F(Channel, StatusNeverStaysConnectingOnceTheChannelIsIdle) {
    start();
    // A queue of downloads, unpacked in place: connecting while one runs, settled after the last.
    platform.threads = false;
    sign_in_directly();
    game.qw_download_queue = {"sky", "forest"};
    exchange("health", 200, R"({"ok":true})");
    EXPECT_EQ(game.qw_last_status, "Connecting: download_pack");
    // The failed unpack finishes inside the reply, as there is no worker, and the next download
    // starts at once.
    reply(200, "not an archive");
    EXPECT_EQ(game.qw_pending_pack_slug, "forest");
    EXPECT_EQ(game.qw_last_status, "Connecting: download_pack");
    reply(200, "not an archive");
    EXPECT_EQ(game.qw_pending_request, "");
    EXPECT_EQ(game.qw_last_status, "Connected to Quarrow (clean URL)");

    // Signed out, so no queued download can follow and each row below ends with an idle channel.
    game.qw_token.clear();
    platform.threads = true;
    struct Case {
        const char* tag;
        int status_code;
        const char* body;
    };
    const Case cases[] = {
        {"packs", 200, R"({"ok":true,"packs":[]})"},
        {"purchase_pack", 200, R"({"ok":true,"checkout_url":"https://quarrow.example/pay/1"})"},
        {"purchase_pack", 200, R"({"ok":true,"status":"pending"})"},
        {"save_get", 200, R"({"ok":true})"},
        {"download_pack", 200, "not an archive"},  // still being unpacked on a worker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.body);
        // Flipped for every row, so the route label expected in the status differs from the one
        // the row before left there.
        game.qw_use_query_routes = !game.qw_use_query_routes;
        game._qw_request("/route", HttpMethod::Get, ordered_json::object(), c.tag, "sky");
        reply(c.status_code, c.body);
        EXPECT_EQ(game.qw_pending_request, "");
        EXPECT_EQ(game.qw_last_status, "Connected to Quarrow (" + game._qw_route_mode_label() + ")");
    }
}

}  // namespace
}  // namespace kelbix::testing
