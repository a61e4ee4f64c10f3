// Sign-in, the route mode and the channel's failures, against the reference service and a few
// misbehaving servers, all on 127.0.0.1.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

#include "tests/e2e/online_fixture.h"

namespace kelbix::testing {
namespace {

class AccountOnline : public OnlineTest {};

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

    first.sign_in("  ann@example.com ", "password123");
    ASSERT_TRUE(first.wait_idle());
    EXPECT_FALSE(first.game().qw_token.empty());
    EXPECT_EQ(first.game().qw_last_status, "Cloud save updated") << "library, catalog, then the catalog's upload";
    quit(first);

    Device& again = launch("player");
    again.host->run_frame(0.0);
    EXPECT_EQ(again.game().last_message, "Server request already running: save_post")
        << "the level start's upload goes out before the scheduled library sync";
    ASSERT_TRUE(again.wait_idle());
    EXPECT_EQ(again.game().qw_last_status, "Cloud save updated");
    EXPECT_FALSE(again.game().qw_token.empty());
}

TEST_F(AccountOnline, TokenRevokedElsewhereSignsOutAtTheNextRequest) {
    start_service();
    Device& device = launch("player");
    device.register_account("", "bo@example.com", "password123", "");
    ASSERT_TRUE(device.wait_idle());
    const std::string token = device.game().qw_token;
    ASSERT_FALSE(token.empty());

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
    EXPECT_EQ(again.game().qw_last_url, service->origin() + "/quarrow/api/v1/index.php?route=%2Fauth%2Fregister");
    ASSERT_TRUE(again.wait_idle());
    EXPECT_FALSE(again.game().qw_token.empty());
}

TEST_F(AccountOnline, TransportAndServerFailuresAreNamed) {
    RawSocket refusing(false);
    RawSocket silent(true);
    TinyServer broken;
    broken.server.Get(".*", [](const httplib::Request&, httplib::Response& r) {
        r.status = 500;
        r.set_content("<html><body>Internal Server Error</body></html>", "text/html");
    });
    broken.start();
    // The channel asks for 30 seconds; the silent server is given less.
    engine::CurlHttpClient::Options impatient;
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
        {"HTML error page", broken.origin(), "Bad server response: HTTP 500 \u2014 <html>",
         "Bad server response. Open Account for details.", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device& device = launch("player" + std::to_string(++n), c.origin, impatient);
        ASSERT_TRUE(device.wait_idle());
        EXPECT_EQ(device.game().qw_last_status.rfind(c.status_begins, 0), 0u) << device.game().qw_last_status;
        EXPECT_EQ(device.game().last_message, c.message);
        EXPECT_EQ(device.game().qw_use_query_routes, c.query_routes) << "non-JSON moves to query routes once";
        EXPECT_EQ(device.game().qw_token, "");
        // Closes its connections, so the servers can stop without waiting them out.
        quit(device);
    }
}

// A self-signed certificate for 127.0.0.1, serving as its own authority.
bool write_test_certificate(const std::string& cert_path, const std::string& key_path) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) return false;
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24L * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    for (const auto& [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                                     std::pair{NID_subject_alt_name, "IP:127.0.0.1"}}) {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (!extension) return false;
        const bool added = X509_add_ext(cert.get(), extension, -1) == 1;
        X509_EXTENSION_free(extension);
        if (!added) return false;
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return false;
    std::FILE* cert_file = std::fopen(cert_path.c_str(), "w");
    std::FILE* key_file = std::fopen(key_path.c_str(), "w");
    bool ok = cert_file && key_file && PEM_write_X509(cert_file, cert.get()) == 1 &&
              PEM_write_PrivateKey(key_file, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (cert_file && std::fclose(cert_file) != 0) ok = false;
    if (key_file && std::fclose(key_file) != 0) ok = false;
    return ok;
}

TEST_F(AccountOnline, HttpsTrustsTheServiceOnlyThroughItsAuthority) {
    quarrow::ServerConfig config = service_config();
    config.tls_cert = root + "/cert.pem";
    config.tls_key = root + "/key.pem";
    ASSERT_TRUE(write_test_certificate(config.tls_cert, config.tls_key));
    start_service(config);
    ASSERT_EQ(service->origin().rfind("https://127.0.0.1:", 0), 0u);

    engine::CurlHttpClient::Options trusting;
    trusting.ca_file = config.tls_cert;
    Device& trusted = launch("trusted", "", trusting);
    ASSERT_TRUE(trusted.wait_idle());
    EXPECT_EQ(trusted.game().qw_last_status, "Connected to Quarrow (clean URL)");
    trusted.register_account("", "tls@example.com", "password123", "");
    ASSERT_TRUE(trusted.wait_idle());
    EXPECT_FALSE(trusted.game().qw_token.empty());

    Device& stranger = launch("stranger");
    ASSERT_TRUE(stranger.wait_idle());
    EXPECT_EQ(stranger.game().last_message, "SSL/TLS handshake failed");
    EXPECT_FALSE(stranger.game().qw_use_query_routes);
}

}  // namespace
}  // namespace kelbix::testing
