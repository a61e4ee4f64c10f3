// Sign-in, the route mode and the channel's failures, against the reference service and a few
// misbehaving servers, all on 127.0.0.1.
#include "tests/e2e/online_fixture.h"
#include "tests/support/test_certificate.h"

namespace kelbix::testing {
namespace {

class AccountOnline : public OnlineTest {};

// Takes one account through registration, sign-out, a refused and an accepted sign-in, and a
// second start from the same folder. Each step relies on what the one before it left in the game
// and in the account file.
TEST_F(AccountOnline, RegisterSignOutSignInAndStartUpEitherWay) {
    start_service();
    Device& first = launch("player");
    ASSERT_TRUE(first.wait_idle());
    EXPECT_EQ(first.game().qw_last_status, "Connected to Quarrow (clean URL)") << "signed out, start-up checks health";

    first.register_account("Ann", "ann@example.com", "password123", "1990-05-01");
    ASSERT_TRUE(first.wait_idle());
    EXPECT_FALSE(first.game().qw_token.empty());
    EXPECT_EQ(first.game().qw_display_name, "Ann");
    const std::string account_path = first.user_file(Main::QW_ACCOUNT_PATH);
    EXPECT_EQ(file_mode(account_path), 0600u);
    // Read raw rather than through account_file, because parsing would hide the layout: the token
    // has to be the first key, indented with a tab.
    std::ifstream in(account_path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("{\n\t\"token\": \"", 0), 0u) << text;
    const ordered_json account = first.account_file();
    EXPECT_EQ(account["token"], first.game().qw_token);
    EXPECT_EQ(account["email"], "ann@example.com");
    EXPECT_EQ(account["use_query_routes"], false);
    EXPECT_EQ(account["saved_at"], "2024-01-02T03:04:05");

    first.game()._qw_logout();
    ASSERT_TRUE(first.wait_idle());
    EXPECT_EQ(first.game().qw_token, "");
    EXPECT_EQ(first.game().last_message, "Logged out.");
    EXPECT_EQ(first.account_file()["token"], "");

    // No token is held at this point, so the 401 is reported as a failed sign-in. A 401 for a
    // request that carried a token is treated as a sign-out instead, which
    // TokenRevokedElsewhereSignsOutAtTheNextRequest covers.
    first.sign_in("ann@example.com", "wrong password");
    ASSERT_TRUE(first.wait_idle());
    EXPECT_EQ(first.game().qw_last_http_code, 401);
    EXPECT_EQ(first.game().last_message.rfind("HTTP 401: ", 0), 0u) << "what went wrong, not a sign-out";
    EXPECT_EQ(first.game().qw_last_status, first.game().last_message);

    // The spaces around the address must not count as part of it, or this attempt would fail like
    // the one above.
    first.sign_in("  ann@example.com ", "password123");
    ASSERT_TRUE(first.wait_idle());
    EXPECT_FALSE(first.game().qw_token.empty());
    EXPECT_EQ(first.game().qw_last_route, "/packs?app=kelbix")
        << "library, then catalog; no upload, the account's cloud copy may be another device's";
    EXPECT_EQ(first.game().qw_last_status, "Connected to Quarrow (clean URL)") << "idle after the catalog";
    first.game()._qw_upload_cloud_save();  // "Save Now"
    ASSERT_TRUE(first.wait_idle());
    EXPECT_EQ(first.game().qw_last_status, "Cloud save updated");
    // Ends the first run before its folder is used again; `first` refers to a destroyed Device
    // from here on.
    quit(first);

    Device& again = launch("player");
    // A single frame instead of wait_idle, which returns true only once the pending request is
    // gone.
    again.host->run_frame(0.0);
    EXPECT_EQ(again.game().qw_pending_request, "library") << "the level start sends nothing; the sync goes out";
    ASSERT_TRUE(again.wait_idle());
    EXPECT_EQ(again.game().qw_last_route, "/packs?app=kelbix") << "library, then catalog, and no upload";
    EXPECT_EQ(again.game().qw_last_status, "Connected to Quarrow (clean URL)");
    EXPECT_FALSE(again.game().qw_token.empty());
}

TEST_F(AccountOnline, TokenRevokedElsewhereSignsOutAtTheNextRequest) {
    start_service();
    Device& device = launch("player");
    device.register_account("", "bo@example.com", "password123", "");
    ASSERT_TRUE(device.wait_idle());
    const std::string token = device.game().qw_token;
    ASSERT_FALSE(token.empty());

    // Ends the session with the device's own token but from outside the game, which therefore
    // still holds a token the service no longer accepts.
    const auto revoked = call("POST", api("/auth/logout"), ordered_json::object(), token);
    ASSERT_TRUE(revoked && revoked->status == 200);
    device.game()._qw_sync_library();
    ASSERT_TRUE(device.wait_idle());
    EXPECT_EQ(device.game().qw_last_http_code, 401);
    EXPECT_EQ(device.game().qw_token, "");
    EXPECT_EQ(device.game().last_message, "Logged out; local mode");
    EXPECT_EQ(device.account_file()["token"], "");
}

TEST_F(AccountOnline, QueryRoutesOnceFoundAreKeptAcrossRestarts) {
    quarrow::ServerConfig config = service_config();
    config.query_routes_only = true;
    start_service(config);
    Device& first = launch("player");
    ASSERT_TRUE(first.wait_idle());
    EXPECT_EQ(first.game().qw_last_status, "Connected to Quarrow (index.php fallback)");
    EXPECT_EQ(first.account_file()["use_query_routes"], true);
    quit(first);

    Device& again = launch("player");
    EXPECT_TRUE(again.game().qw_use_query_routes) << "read back from the account file";
    again.register_account("", "cy@example.com", "password123", "");
    // Checked before a frame runs, so the URL has to be composed during the register call itself.
    // The route travels as a query value, which is why the slashes of /auth/register appear as
    // %2F.
    EXPECT_EQ(again.game().qw_last_url, service->origin() + "/quarrow/api/v1/index.php?route=%2Fauth%2Fregister");
    ASSERT_TRUE(again.wait_idle());
    EXPECT_FALSE(again.game().qw_token.empty());
}

TEST_F(AccountOnline, TransportAndServerFailuresAreNamed) {
    RawSocket refusing(false);
    RawSocket silent(true);
    httplib::Server broken;
    // The pattern matches every path, so the clean URL and the index.php form both get this HTML
    // page and changing the route mode cannot rescue the request.
    broken.Get(".*", [](const httplib::Request&, httplib::Response& r) {
        r.status = 500;
        r.set_content("<html><body>Internal Server Error</body></html>", "text/html");
    });
    // Declared after `broken`, so it is destroyed before the server it runs.
    ServerThread broken_thread(broken);
    // The channel asks for 30 seconds; the silent server is given less.
    engine::CurlHttpClient::Options impatient;
    // wait_idle gives up after 5 seconds; with a limit of 0.5 the timeout is reached and reported
    // well within that.
    impatient.max_timeout_seconds = 0.5;

    struct Case {
        const char* name;
        std::string origin;
        const char* status_begins;
        const char* message;
        bool query_routes;
    };
    const Case cases[] = {
        {"connection refused", refusing.origin(), "Cannot connect to server. URL: ", "Cannot connect to server", false},
        {"silent socket", silent.origin(), "Request timed out. URL: ", "Request timed out", false},
        {"HTML error page", broken_thread.origin(), "Bad server response: HTTP 500 \u2014 <html>",
         "Bad server response. Open Account for details.", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case (player1, player2, player3): a shared one would hand the route mode
        // saved by one case to the next.
        Device& device = launch("player" + std::to_string(++n), c.origin, impatient);
        ASSERT_TRUE(device.wait_idle());
        // Only the beginning is compared, since the status goes on with text that varies, such as
        // a URL with its port.
        EXPECT_EQ(device.game().qw_last_status.rfind(c.status_begins, 0), 0u) << device.game().qw_last_status;
        EXPECT_EQ(device.game().last_message, c.message);
        EXPECT_EQ(device.game().qw_use_query_routes, c.query_routes) << "non-JSON moves to query routes once";
        EXPECT_EQ(device.game().qw_token, "");
        // Closes its connections, so the servers can stop without waiting them out.
        quit(device);
    }
}

TEST_F(AccountOnline, HttpsTrustsTheServiceOnlyThroughItsAuthority) {
    const TestCertificate certificate;
    ASSERT_TRUE(certificate.ready());
    quarrow::ServerConfig config = service_config();
    config.tls_cert = certificate.cert_file();
    config.tls_key = certificate.key_file();
    start_service(config);
    ASSERT_EQ(service->origin().rfind("https://127.0.0.1:", 0), 0u);

    engine::CurlHttpClient::Options trusting;
    // The certificate the service presents is itself given as the authority file, which is what
    // lets this client verify it.
    trusting.ca_file = config.tls_cert;
    Device& trusted = launch("trusted", "", trusting);
    ASSERT_TRUE(trusted.wait_idle());
    EXPECT_EQ(trusted.game().qw_last_status, "Connected to Quarrow (clean URL)");
    trusted.register_account("", "tls@example.com", "password123", "");
    ASSERT_TRUE(trusted.wait_idle());
    EXPECT_FALSE(trusted.game().qw_token.empty());

    // Launched with default options, so it is given no authority for this certificate. The failure
    // has to stay a transport error: a server that never got as far as an HTTP answer says nothing
    // about which routes it supports.
    Device& stranger = launch("stranger");
    ASSERT_TRUE(stranger.wait_idle());
    EXPECT_EQ(stranger.game().last_message, "SSL/TLS handshake failed");
    EXPECT_FALSE(stranger.game().qw_use_query_routes);
}

}  // namespace
}  // namespace kelbix::testing
