/*
 * Runs the account features, from the saved file and device id to sign-in, registration and
 * sign-out, against a scripted server and a real folder. Typed text goes through the game's field
 * handlers into a recorded request, a reply is then supplied by hand, and the test reads the
 * game's fields, its message and the account file. One request can run at a time, and a successful
 * sign-in starts a chain of further ones, so a test has to answer what is pending before it can
 * send again. A later run of the game is played by a second controller on the same platform, which
 * shares nothing with the first but the files and services.
 */
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/ui/text_input.h"
#include "game/service_text.h"
#include "game/state_json.h"
#include "tests/game/killed_writer.h"
#include "tests/game/service_fixture.h"

namespace kelbix::testing {
namespace {

using engine::HttpMethod;
using nlohmann::ordered_json;

class Account : public ServiceTest {
protected:
    // Starting the game here means that the device id already exists when a test body begins.
    Account() { start(); }

    // The inputs are held by pointer, so references handed out earlier stay valid when the vector
    // grows. Registration needs this, as it builds five inputs for one call.
    engine::TextInput& input(const std::string& text) {
        inputs.push_back(std::make_unique<engine::TextInput>());
        inputs.back()->set_text(text);
        return *inputs.back();
    }
    void login(const std::string& email, const std::string& password) {
        game._qw_login_from_fields(&input(email), &input(password));
    }
    void register_account(const std::string& display, const std::string& email, const std::string& password,
                          const std::string& confirm, const std::string& birthday = "") {
        // C++ leaves the order in which these five inputs are built open. It does not matter,
        // since each call returns its own object.
        game._qw_register_from_register_fields(&input(display), &input(email), &input(password), &input(confirm),
                                               &input(birthday));
    }
    // Gives the permission bits alone, without the file type. A file that can't be read gives 0,
    // so a missing file fails a comparison with 0600.
    unsigned file_mode(const char* name) const {
        struct stat st {};
        if (::stat(path(name).c_str(), &st) != 0) return 0;
        return static_cast<unsigned>(st.st_mode) & 0777u;
    }

    std::vector<std::unique_ptr<engine::TextInput>> inputs;
};

TEST_F(Account, FileIsTabIndentedJsonForTheOwnerAlone) {
    write_file(Main::QW_ACCOUNT_PATH, "{}");  // as an older build may have left it, world-readable
    game.qw_token = "tok";
    game.qw_email = "ann@example.com";
    game.qw_display_name = "Ann";
    game.qw_use_query_routes = true;
    game._save_qw_account();
    // Compared as exact text, so member order, tabs and the missing final line break are all part
    // of what is checked.
    EXPECT_EQ(files.read_text(path(Main::QW_ACCOUNT_PATH)).value_or(""),
              "{\n\t\"token\": \"tok\",\n\t\"email\": \"ann@example.com\",\n\t\"display_name\": \"Ann\",\n"
              "\t\"use_query_routes\": true,\n\t\"saved_at\": \"2024-01-02T03:04:05\"\n}");
    EXPECT_EQ(file_mode(Main::QW_ACCOUNT_PATH), 0600u);

    // Nothing is carried over in memory, so the values checked below can come only from the file.
    Main next_run(platform);
    next_run._load_qw_account();
    EXPECT_EQ(next_run.qw_token, "tok");
    EXPECT_EQ(next_run.qw_email, "ann@example.com");
    EXPECT_EQ(next_run.qw_display_name, "Ann");
    EXPECT_TRUE(next_run.qw_use_query_routes);
}

TEST_F(Account, LoadingTakesWhatTheFileHolds) {
    struct Case {
        const char* text;
        const char* token;
        const char* email;
        bool query_routes;
    };
    // A readable object replaces all three fields: 12 becomes "12", true becomes "true", null or a
    // missing text becomes empty, 1 counts as true and a missing flag as false. Text that does not
    // parse, or parses to something other than an object, leaves all three as they were.
    std::vector<Case> cases = {
        {R"({"token":"t","email":"e","display_name":"d"})", "t", "e", false},
        {R"({"token":12,"email":true,"use_query_routes":true})", "12", "true", true},
        {R"({"email":null,"use_query_routes":1})", "", "", true},
        {"not json", "keep", "kept@x", true},
        {"[1,2]", "keep", "kept@x", true},
        {R"({"token":"t")", "keep", "kept@x", true},
        // An earlier build's upload mark is read past.
        {R"({"token":"t","email":"e","cloud_save_checked":false})", "t", "e", false},
    };
    // Valid, but nested deeper than anything from outside is taken.
    const std::string deep = R"({"token":"t","x":)" + std::string(64, '[') + std::string(64, ']') + "}";
    // The enclosing object counts as one level, so 63 arrays make 64 levels, which is accepted,
    // and the 64 arrays above make 65, which is refused. Both strings must outlive the loop,
    // because the cases keep bare pointers into them.
    const std::string deep_enough = R"({"token":"t","x":)" + std::string(63, '[') + std::string(63, ']') + "}";
    cases.push_back({deep.c_str(), "keep", "kept@x", true});
    cases.push_back({deep_enough.c_str(), "t", "", false});
    for (const Case& c : cases) {
        write_file(Main::QW_ACCOUNT_PATH, c.text);
        Main m(platform);
        // Preset to values that differ from a new controller's, so that "left alone" can be told
        // from "cleared".
        m.qw_token = "keep";
        m.qw_email = "kept@x";
        m.qw_use_query_routes = true;
        m._load_qw_account();
        EXPECT_EQ(m.qw_token, c.token) << c.text;
        EXPECT_EQ(m.qw_email, c.email) << c.text;
        EXPECT_EQ(m.qw_use_query_routes, c.query_routes) << c.text;
    }
    files.remove(path(Main::QW_ACCOUNT_PATH));
    Main fresh(platform);
    fresh.qw_token = "keep";
    fresh._load_qw_account();
    EXPECT_EQ(fresh.qw_token, "keep") << "a missing file changes nothing";
}

// The writer program rewrites the account file without end; a kill at any moment leaves the old
// file or the new one, whole and owner-only.
TEST_F(Account, KilledWriterNeverLeavesABrokenAccountFile) {
    // A fixed seed gives the same series of delays in each run of the test.
    unsigned state = 4321u;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        // Unsigned arithmetic wraps round by definition, which this generator depends on.
        state = state * 1103515245u + 12345u;
        // The lowest eight bits of such a generator repeat after short periods, so they are
        // shifted out. The remainder gives a delay from 0 to 3999.
        ASSERT_TRUE(run_writer_and_kill({KELBIX_SERVICE_WRITER, "account", dir}, (state >> 8) % 4000u));
        Main fresh(platform);
        fresh._load_qw_account();
        // Searching from the end with position 0 is a prefix test. A truncated file would not
        // parse, the loader would then take nothing from it, and the token would lack the prefix.
        ASSERT_EQ(fresh.qw_token.rfind("token-", 0), 0u) << files.read_text(path(Main::QW_ACCOUNT_PATH)).value_or("");
        EXPECT_EQ(fresh.qw_email, "ann@example.com");
        EXPECT_EQ(fresh.qw_display_name, std::string(2000, 'a')) << "the member before the last";
        EXPECT_EQ(file_mode(Main::QW_ACCOUNT_PATH), 0600u);
    }
}

TEST_F(Account, DeviceIdIsMadeOnceAndKept) {
    // The id is made of the clock's seconds and a random number, joined by dashes.
    EXPECT_EQ(game.qw_device_id, "kelbix-1700000000-4242");
    EXPECT_EQ(files.read_text(path(Main::QW_DEVICE_PATH)).value_or(""), "kelbix-1700000000-4242");

    // The largest 32-bit value shows that the number is written unsigned, and the changed clock
    // tells a newly made id from the first one.
    os.random_value = 4294967295u;
    os.unix_seconds = 1800000000;
    // Text left after trimming is kept as the id, while a blank or empty file counts as having
    // none and a new id is made.
    const std::pair<const char*, const char*> cases[] = {
        {"  hand-edited id \n", "hand-edited id"},
        {" \n\t ", "kelbix-1800000000-4294967295"},
        {"", "kelbix-1800000000-4294967295"},
    };
    for (const auto& [text, id] : cases) {
        write_file(Main::QW_DEVICE_PATH, text);
        Main m(platform);
        EXPECT_EQ(m._qw_get_or_create_device_id(), id) << text;
        // Trimmed before comparing, because a hand-edited file may keep its surrounding blanks on
        // disk.
        EXPECT_EQ(trim_whitespace(files.read_text(path(Main::QW_DEVICE_PATH)).value_or("")), id);
    }

    // A copy with another folder still shares the clock and random source, hence the same id as
    // above.
    Platform nowhere = platform;
    nowhere.user_dir = dir + "/missing/folder";
    Main m(nowhere);
    EXPECT_EQ(m._qw_get_or_create_device_id(), "kelbix-1800000000-4294967295") << "used though it cannot be stored";
}

TEST_F(Account, SignInSendsTrimmedEmailAndPasswordAsTyped) {
    login("  ann@example.com \t", "pass word ");
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.last().url, std::string(API) + "/auth/login");
    EXPECT_EQ(http.last().method, HttpMethod::Post);
    // An ordered_json comparison takes member order into account too. The blank at the end of the
    // password has to survive, while those around the email are gone.
    EXPECT_EQ(sent_body(0), (ordered_json{{"email", "ann@example.com"},
                                          {"password", "pass word "},
                                          {"device_id", "kelbix-1700000000-4242"},
                                          {"device_name", "Linux"}}));
    EXPECT_EQ(game.qw_email, "ann@example.com");
    EXPECT_EQ(game.qw_pending_request, "login");
    EXPECT_EQ(game.qw_last_status, "Connecting: login");
}

TEST_F(Account, SignInChecksForEmptyFields) {
    // An email made of blanks counts as empty, because it is trimmed before the check.
    for (const auto& [email, password] : std::vector<std::pair<std::string, std::string>>{
             {"", "secret"}, {"   ", "secret"}, {"a@b.c", ""}}) {
        game.qw_email = "before";
        login(email, password);
        EXPECT_EQ(game.last_message, "Enter email and password.");
        EXPECT_EQ(game.last_message_seconds, 1.6);
        EXPECT_EQ(game.qw_email, "before");
    }
    // Missing input fields are treated like empty ones.
    game._qw_login_from_fields(nullptr, nullptr);
    EXPECT_EQ(game.last_message, "Enter email and password.");
    EXPECT_TRUE(http.sent.empty());
}

TEST_F(Account, SignInWhileBusyIsRefusedButKeepsTheTypedEmail) {
    occupy("save_post");
    // The email and status are set before the request is tried, so they change even though the
    // request is refused. The one request counted below is the one already running.
    login("ann@example.com", "secret");
    EXPECT_EQ(game.last_message, "Server request already running: save_post");
    EXPECT_EQ(game.qw_last_status, "Signing in...");
    EXPECT_EQ(game.qw_email, "ann@example.com");
    EXPECT_EQ(http.sent.size(), 1u);
}

TEST_F(Account, RegistrationChecksInOrder) {
    struct Case {
        const char* email;
        const char* password;
        const char* confirm;
        const char* message;
    };
    // The password length is checked before the match, so "seven77" gets the first message
    // although its confirmation differs as well. The third password is 7 characters in 14 bytes,
    // which shows that characters are counted and not bytes. The last pair differs in the case of
    // one letter.
    const Case cases[] = {
        {"", "longenough", "longenough", "Use an email and an 8+ character password."},
        {"a@b.c", "seven77", "different", "Use an email and an 8+ character password."},
        {"a@b.c", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "x",
         "Use an email and an 8+ character password."},
        {"a@b.c", "longenough", "longenougH", "Passwords do not match."},
    };
    for (const Case& c : cases) {
        register_account("", c.email, c.password, c.confirm);
        EXPECT_EQ(game.last_message, c.message) << c.email << " " << c.password;
        EXPECT_EQ(game.last_message_seconds, 2.0);
    }
    EXPECT_TRUE(http.sent.empty());
    // Unlike a refused sign-in while busy, a registration that fails these checks does not store
    // the email.
    EXPECT_EQ(game.qw_email, "");
}

TEST_F(Account, RegistrationDerivesTheUserName) {
    // The user name is the part before the first @, with dots and dashes turned into underscores,
    // so "first.last-name" gives "first_last_name". Without an @ the whole text is used.
    const std::pair<const char*, const char*> cases[] = {
        {"first.last-name@example.com", "first_last_name"},
        {"no-at.sign", "no_at_sign"},
        {"a@b@c", "a"},
    };
    for (const auto& [email, username] : cases) {
        // The blank display name trims to nothing, so the user name stands in for it. Eight
        // characters is the shortest password accepted.
        register_account(" ", std::string(" ") + email + " ", "12345678", "12345678", " 2001-02-03 ");
        const ordered_json body = sent_body(http.sent.size() - 1);
        EXPECT_EQ(body, (ordered_json{{"email", email},
                                      {"username", username},
                                      {"display_name", username},
                                      {"birthdate", "2001-02-03"},
                                      {"password", "12345678"},
                                      {"device_id", "kelbix-1700000000-4242"},
                                      {"device_name", "Linux"}}));
        EXPECT_EQ(http.last().url, std::string(API) + "/auth/register");
        EXPECT_EQ(game.qw_email, email);
        EXPECT_EQ(game.qw_last_status, "Connecting: register");
        // An error answer ends the request without signing in, so the next case can register at
        // once and no library request gets in between.
        reply(500, R"({"error":"x"})");
    }
    register_account("  Ann  ", "ann@x.org", "12345678", "12345678");
    EXPECT_EQ(sent_body(http.sent.size() - 1)["display_name"], "Ann");
    // A birthday left empty is still sent, as an empty text.
    EXPECT_EQ(sent_body(http.sent.size() - 1)["birthdate"], "");
}

TEST_F(Account, SignInAnswer) {
    struct Case {
        const char* answer;
        const char* email;
        const char* display_name;
        bool signed_in;
        const char* status;
    };
    // A missing display name falls back to the user name and then to the email. One that is
    // present but empty is kept as it is, and only the status line uses the email instead. The
    // typed email stays unless the answer brings another.
    const Case cases[] = {
        {R"({"ok":true,"token":"T1","user":{"email":"real@x.org","display_name":"Ann","username":"ann"}})",
         "real@x.org", "Ann", true, "Logged in as Ann"},
        {R"({"ok":true,"token":"T1","user":{"username":"ann"}})", "typed@x.org", "ann", true, "Logged in as ann"},
        {R"({"ok":true,"token":"T1"})", "typed@x.org", "typed@x.org", true, "Logged in as typed@x.org"},
        {R"({"ok":true,"token":"T1","user":{"display_name":""}})", "typed@x.org", "", true,
         "Logged in as typed@x.org"},
        {R"({"ok":true,"user":{"display_name":"Ann"}})", "typed@x.org", "Ann", false, "Logged in as Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Signing in leaves a token behind, so without this the last case, whose answer has none,
        // would still find the token of the case before.
        game.qw_token.clear();
        login("typed@x.org", "secret");
        // Counted after the sign-in was sent, so any increase comes from what its answer starts.
        const std::size_t before = http.sent.size();
        reply(200, c.answer);
        EXPECT_EQ(game.qw_email, c.email);
        EXPECT_EQ(game.qw_display_name, c.display_name);
        // Written in both outcomes, so an answer without a token still stores the email and name.
        ordered_json file = account_file();
        EXPECT_EQ(file["email"], c.email);
        EXPECT_EQ(file["display_name"], c.display_name);
        if (c.signed_in) {
            EXPECT_EQ(game.qw_token, "T1");
            EXPECT_EQ(file["token"], "T1");
            EXPECT_EQ(game.qw_last_status, "Connecting: library") << "the library sync follows at once";
            EXPECT_EQ(game.last_message, c.status);
            EXPECT_EQ(game.last_message_seconds, 2.0);
            ASSERT_EQ(http.sent.size(), before + 1);
            EXPECT_EQ(http.last().url, std::string(API) + "/me/library");
            EXPECT_EQ(http.last().headers.back(), "Authorization: Bearer T1");
            // Each answer lets the next request go out: library, catalog, then upload. All three
            // have to be answered, or the next case's sign-in would be refused as busy.
            reply(200, R"({"ok":true,"owned_packs":[]})");
            // The catalog follows, and its progress write sends the upload.
            reply(200, R"({"ok":true,"packs":[]})");
            reply(200, R"({"ok":true})");
        } else {
            EXPECT_EQ(game.qw_token, "");
            EXPECT_EQ(game.qw_last_status, c.status);
            // The library sync is tried here too, but it stops for want of a token and its message
            // is the one left showing.
            EXPECT_EQ(game.last_message, "Log in first to sync owned packs.");
            EXPECT_EQ(game.last_message_seconds, 1.8);
            EXPECT_EQ(http.sent.size(), before);
        }
    }
}

// With no token held there is nothing to sign out of: the refusal says what went wrong.
TEST_F(Account, ARefusedSignInNamesTheFailure) {
    login("ann@example.com", "wrong");
    reply(401, R"({"ok":false,"error":"Invalid email or password"})");
    // Built from the HTTP status and the error member of the answer's body.
    EXPECT_EQ(game.qw_last_status, "HTTP 401: Invalid email or password");
    EXPECT_EQ(game.last_message, "HTTP 401: Invalid email or password");
    EXPECT_EQ(game.qw_token, "");
}

TEST_F(Account, SignOut) {
    game.qw_token = "T1";
    game.qw_email = "a@b.c";
    game.qw_display_name = "Ann";
    game.qw_use_query_routes = true;
    game._qw_logout();
    ASSERT_EQ(http.sent.size(), 1u);
    // With query routes on, the path travels as a parameter of index.php, so its slashes are
    // percent-encoded.
    EXPECT_EQ(http.last().url, std::string(API) + "/index.php?route=%2Fauth%2Flogout");
    EXPECT_EQ(http.last().body, "{}");
    EXPECT_EQ(http.last().headers.back(), "Authorization: Bearer T1");

    reply(500, R"({"error":"later"})");
    EXPECT_EQ(game.qw_token, "T1") << "a failed sign-out keeps the player signed in";

    game._qw_logout();
    // Filled while the sign-out is still waiting, so it must be the successful answer that empties
    // it.
    game.qw_download_queue = {"sky"};
    reply(200, R"({"ok":true})");
    EXPECT_EQ(game.qw_token, "");
    EXPECT_EQ(game.qw_email, "");
    EXPECT_EQ(game.qw_display_name, "");
    EXPECT_EQ(game.qw_last_status, "Logged out; local mode");
    EXPECT_EQ(game.last_message, "Logged out.");
    EXPECT_EQ(game.last_message_seconds, 1.4);
    EXPECT_EQ(game.qw_device_id, "kelbix-1700000000-4242");
    EXPECT_EQ(game.qw_download_queue, std::vector<std::string>{}) << "the packs belong to the account signed out";
    ordered_json file = account_file();
    EXPECT_EQ(file["token"], "");
    // The route choice outlives the sign-out, as does the device id checked above.
    EXPECT_EQ(file["use_query_routes"], true);
    EXPECT_EQ(file_mode(Main::QW_ACCOUNT_PATH), 0600u);

    // With no token there is nothing to tell the server, so the request count stays at 2.
    game._qw_logout();  // already signed out: local only
    EXPECT_EQ(http.sent.size(), 2u);
    EXPECT_EQ(game.qw_last_status, "Logged out; local mode");
}

TEST_F(Account, StorePageOpensInTheBrowser) {
    game._qw_open_store();
    EXPECT_EQ(os.opened_urls, std::vector<std::string>{"https://quarrow.example/quarrow/"});
    EXPECT_TRUE(http.sent.empty());
}

TEST_F(Account, TokenNeverShows) {
    // An unusual text, so that a match in the searches below can only be the token itself.
    const std::string token = "SECRET-TOKEN-7f3a";
    login("a@b.c", "secret");
    reply(200, R"({"ok":true,"token":")" + token + R"(","user":{"display_name":"Ann"}})");
    // The excerpt keeps the member but empties its value, so the shape of the answer can still be
    // read.
    EXPECT_EQ(game.qw_last_response_excerpt, R"({"ok":true,"token":"","user":{"display_name":"Ann"}})");
    // This answers the library request that the sign-in started. The body repeats the token next
    // to the error text, and only the error text may reach the message.
    reply(403, R"({"error":"Nope","token":")" + token + R"("})");
    const ordered_json state = state_json(game);
    EXPECT_EQ(state["qw_token_present"], true);
    // Searching the whole dumped state covers nested members as well, including ones added later.
    // The token is still held at this point, as the line above shows, so finding nothing means
    // that it was left out.
    EXPECT_EQ(state.dump().find(token), std::string::npos);
    EXPECT_EQ(game.last_message.find(token), std::string::npos);
    EXPECT_EQ(state["qw_last_status"], "HTTP 403: Nope");
}

}  // namespace
}  // namespace kelbix::testing
