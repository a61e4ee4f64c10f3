// The reference service run in-process on a free port and spoken to over HTTP.
#include "apps/quarrow_devserver/calendar_date.h"
#include "apps/quarrow_devserver/dev_server.h"
#include "apps/quarrow_devserver/server_config.h"

#include <httplib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <zip.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "tests/apps/devserver/server_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificate.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Checks the service's replies as a client sees them: status codes, JSON envelopes, HTML pages,
// zip downloads, and the database file left on disk. DevServerTest fills a folder with packs,
// starts the server, then points an HTTP client at its port. Requests made through api() pass to
// raw(), which turns whatever comes back into a Reply for the tests to judge. Accounts come from
// register_user(), whose token is handed to later calls. WebFilesTest swaps the packs for a folder
// of web files and reuses the same helpers.
struct Reply {
  int status = 0;
  std::string body;
  std::string content_type;
  Json json;  // discarded when the body is not JSON
};

// Works byte by byte, so a UTF-8 character becomes several escapes. A slash is 0x2F: its high half
// 2 and low half 15 pick '2' and 'F', giving "%2F".
std::string percent_encode(const std::string& text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: a negative char is outside what std::isalnum accepts, and shifting
  // it would give a negative index into HEX.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

// Opened in binary so that a database file comes back byte for byte. A file that cannot be opened
// gives an empty string, which callers have to check for.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Entry name to contents of a zip held in memory.
std::map<std::string, std::string> unzip(const std::string& bytes) {
  // Bytes that are no readable zip leave this map empty, so a comparison with the expected entries
  // fails instead of the helper crashing.
  std::map<std::string, std::string> entries;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to take over the buffer. It reads straight from bytes, which must
  // therefore stay alive and unchanged until the archive is closed.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) {
    // An archive that opened owns its source and releases it on closing. When opening fails, the
    // source still belongs to this function and has to be freed here.
    if (source != nullptr) zip_source_free(source);
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr || zip_stat_index(archive, index, 0, &stat) != 0) continue;
    // The string is sized from the entry's uncompressed size before reading, because zip_fread
    // writes into memory that must already exist.
    std::string data(static_cast<std::size_t>(stat.size), '\0');
    zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    entries[stat.name] = data;
  }
  zip_close(archive);
  return entries;
}

// Fixture with a fixed catalogue of three valid packs and two folders that do not count. Tests
// index into the catalogue by position, so a pack added here whose slug sorts before the others
// shifts those positions.
class DevServerTest : public testing::ServerFixture {
 protected:
  DevServerTest() : ServerFixture("quarrow-test") {}

  void SetUp() override {
    // The paths below are built on root_. With an empty root_ they would be relative and the files
    // would land in the working directory.
    ASSERT_FALSE(root_.empty());
    const fs::path packs = root_ / "packs";
    // This pack holds four files besides pack.json, yet two count as images: a.png and sub/b.png.
    // The text file and the dot file are there to be left out of both the count and the download.
    write_file(packs / "free-pack/pack.json", R"({"title": "Free Pack", "price_label": "Free"})");
    write_file(packs / "free-pack/a.png", "AAA");
    write_file(packs / "free-pack/sub/b.png", "BBB");
    write_file(packs / "free-pack/notes.txt", "not an image");
    write_file(packs / "free-pack/.hidden.png", "hidden");
    // The title carries characters that HTML must escape, so the store and checkout pages can be
    // tested for it.
    write_file(packs / "space-cats/pack.json", R"({"title": "Space <Cats> & Co", "price_label": "$1.99"})");
    write_file(packs / "space-cats/c.jpg", "CCC");
    write_file(packs / "grown-ups/pack.json", R"({"title": "Grown Ups", "price_label": "Free", "min_age": 18})");
    write_file(packs / "grown-ups/d.png", "DDD");
    // Neither is a pack: a name the game would rewrite, and a folder without pack.json.
    write_file(packs / "Bad Name/pack.json", R"({"title": "Bad"})");
    write_file(packs / "no-json/e.png", "EEE");
    start();
  }

  // Runs before the fixture object is destroyed, so the server is gone before the base class gives
  // up what it holds.
  void TearDown() override { server_.reset(); }

  // Also used in the middle of a test to restart with other settings. The order matters: the old
  // client belongs to the old port, and the new one can be built only once server_ knows its port.
  void start(const ServerConfig& with) {
    client_.reset();
    start_server(with);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
  }
  void start() { start(config()); }

  // Sends one request; a method other than "GET" goes out as a POST, and a body passed with GET is
  // dropped. An empty token means no Authorization header at all, which is how the tests act
  // signed out.
  Reply raw(const std::string& method, const std::string& path, const std::string& body = "",
            const std::string& token = "") {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    httplib::Result result = method == "GET" ? client_->Get(path.c_str(), headers)
                                             : client_->Post(path.c_str(), headers, body, "application/json");
    Reply reply;
    // Without an answer the Reply keeps status 0, which matches no expected status, so a lost
    // connection shows up as a failed check.
    if (!result) return reply;
    reply.status = result->status;
    reply.body = result->body;
    reply.content_type = result->get_header_value("Content-Type");
    // The false turns off exceptions: HTML pages and zips pass through here too and simply yield a
    // discarded value, for which is_object() is false.
    reply.json = Json::parse(reply.body, nullptr, false);
    return reply;
  }

  // An API call at its clean URL, or at index.php with the route percent-encoded.
  Reply api(const std::string& method, const std::string& route, const std::string& body = "",
            const std::string& token = "", bool query_route = false) {
    std::string path = std::string(DevServer::API_BASE) + route;
    if (query_route) {
      // The route's own query must not be encoded with it. "/save?app_slug=kelbix" is cut at the
      // '?' and becomes "/index.php?route=%2Fsave&app_slug=kelbix". Without a '?' the position is
      // npos, and substr then takes the whole route.
      const auto mark = route.find('?');
      path = std::string(DevServer::API_BASE) + "/index.php?route=" + percent_encode(route.substr(0, mark));
      if (mark != std::string::npos) path += "&" + route.substr(mark + 1);
    }
    return raw(method, path, body, token);
  }

  // Creates an account and returns its sign-in token. It uses EXPECT because GoogleTest's ASSERT
  // macros only work in functions returning void; after a failure it returns an empty string, and
  // later calls with that go out signed out.
  std::string register_user(const std::string& email, const std::string& birthdate = "",
                            const std::string& password = "password123") {
    const Json body = {{"email", email},       {"username", "player"},      {"display_name", "Player"},
                       {"birthdate", birthdate}, {"password", password}, {"device_id", "kelbix-1-2"},
                       {"device_name", "Linux"}};
    const Reply reply = api("POST", "/auth/register", body.dump());
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json.is_object() ? reply.json.value("token", "") : "";
  }

  Reply login(const std::string& email, const std::string& password) {
    return api("POST", "/auth/login", Json{{"email", email}, {"password", password}}.dump());
  }

  // Keeps the order of the reply, so comparing the result also checks sorting. Anything but an
  // array gives an empty list, and an item without a slug gives an empty string.
  static std::vector<std::string> slugs(const Json& items) {
    std::vector<std::string> out;
    if (!items.is_array()) return out;
    for (const Json& item : items) out.push_back(item.value("slug", ""));
    return out;
  }

  // The common check for refused API calls: the expected status plus an object with "ok" false and
  // a text "error". The ASSERT leaves only this helper, so the calling test carries on after a
  // failure.
  static void expect_failure(const Reply& reply, int status) {
    EXPECT_EQ(reply.status, status) << reply.body;
    ASSERT_TRUE(reply.json.is_object()) << reply.body;
    // The default is true, so a reply that lacks "ok" fails here instead of passing as a refusal.
    EXPECT_EQ(reply.json.value("ok", true), false) << reply.body;
    EXPECT_TRUE(reply.json.contains("error") && reply.json["error"].is_string()) << reply.body;
  }

  // Replaced on each start(), since a client is bound to one port. It speaks plain HTTP; the TLS
  // test makes its own client.
  std::unique_ptr<httplib::Client> client_;
};

// Five folders are written by SetUp and three are listed, in slug order. The positions 0, 1 and 2
// used below rest on that order.
TEST_F(DevServerTest, CatalogueListsPackFoldersWithTheirImages) {
  const Reply reply = api("GET", "/packs?app=kelbix");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json["ok"], true);
  const Json& packs = reply.json["packs"];
  EXPECT_EQ(slugs(packs), (std::vector<std::string>{"free-pack", "grown-ups", "space-cats"}));
  EXPECT_EQ(packs[0]["image_count"], 2);
  EXPECT_EQ(packs[2]["title"], "Space <Cats> & Co");
  EXPECT_EQ(packs[2]["price_label"], "$1.99");
  for (const Json& pack : packs) EXPECT_EQ(pack["owned"], false);
  // Signed out nobody's age is known.
  EXPECT_EQ(packs[0]["age_allowed"], true);
  // This pack has min_age 18. An unknown age counts as too young, while a pack without min_age
  // stays open to everyone.
  EXPECT_EQ(packs[1]["age_allowed"], false);

  EXPECT_TRUE(api("GET", "/packs?app=other").json["packs"].empty());
  // Naming an app without packs is a valid question with an empty answer, but leaving the
  // parameter out is an error.
  expect_failure(api("GET", "/packs"), 400);

  const Reply store = raw("GET", "/quarrow/");
  EXPECT_EQ(store.status, 200);
  EXPECT_NE(store.content_type.find("text/html"), std::string::npos);
  // Two checks are needed: the escaped title must be present and the raw tag absent, since a page
  // could contain both.
  EXPECT_NE(store.body.find("Space &lt;Cats&gt; &amp; Co"), std::string::npos);
  EXPECT_EQ(store.body.find("<Cats>"), std::string::npos);
  EXPECT_NE(store.body.find("$1.99"), std::string::npos);
  EXPECT_NE(store.body.find("2 images"), std::string::npos);
}

TEST_F(DevServerTest, SignInTokensAuthoriseUntilLogout) {
  const Json body = {{"email", "  Ada.Lovelace@Example.com "}, {"username", "ada_lovelace"},
                     {"display_name", "Ada"},                  {"birthdate", ""},
                     {"password", "analytical engine"}};
  const Reply registered = api("POST", "/auth/register", body.dump());
  ASSERT_EQ(registered.status, 200) << registered.body;
  const std::string token = registered.json["token"];
  EXPECT_EQ(token.size(), 64u);
  // The extra parentheses around the braced value keep the preprocessor from splitting it into
  // several macro arguments at its commas.
  EXPECT_EQ(registered.json["user"],
            (Json{{"email", "ada.lovelace@example.com"}, {"display_name", "Ada"}, {"username", "ada_lovelace"}}));

  const Reply library = api("GET", "/me/library", "", token);
  EXPECT_EQ(library.status, 200);
  EXPECT_EQ(library.json["owned_packs"], Json::array());
  // Three ways to lack a valid token: none sent, one of the right length that was never issued,
  // and one of the wrong shape. All must give 401.
  expect_failure(api("GET", "/me/library"), 401);
  expect_failure(api("GET", "/me/library", "", std::string(64, 'a')), 401);
  expect_failure(api("GET", "/me/library", "", "not-hex"), 401);

  // Differs from the real password only in the case of the last letter, so passwords must be
  // compared exactly, unlike email addresses.
  const Reply wrong = login("ada.lovelace@example.com", "analytical enginE");
  const Reply unknown = login("nobody@example.com", "analytical engine");
  expect_failure(wrong, 401);
  expect_failure(unknown, 401);
  // Both failures must read the same, or the message would tell a caller which addresses have
  // accounts.
  EXPECT_EQ(wrong.json["error"], unknown.json["error"]);

  const Reply second = login("ADA.LOVELACE@example.com", "analytical engine");
  ASSERT_EQ(second.status, 200) << second.body;
  EXPECT_EQ(second.json["user"]["display_name"], "Ada");
  const std::string other = second.json["token"];
  EXPECT_NE(other, token);

  // Logout ends just the token it is sent with. That token then fails even for a second logout,
  // while the one from the other login keeps working.
  EXPECT_EQ(api("POST", "/auth/logout", "{}", token).status, 200);
  expect_failure(api("GET", "/me/library", "", token), 401);
  expect_failure(api("POST", "/auth/logout", "{}", token), 401);
  EXPECT_EQ(api("GET", "/me/library", "", other).status, 200);
}

TEST_F(DevServerTest, RegistrationValidatesEveryField) {
  // One field to overwrite in an otherwise valid registration, and the status expected. The value
  // is Json and not a string so that a wrong type, such as the number 42, can be tried.
  struct Case {
    const char* field;
    Json value;
    int status;
  };
  // Several rows sit on either side of a limit: seven characters of password fail and eight pass,
  // and 29 February fails in 2023 but passes in the leap year 2024.
  const Case cases[] = {
      {"email", "no-at-sign", 400},
      {"email", "a@b", 400},
      {"email", "two@@example.com", 400},
      {"email", 42, 400},
      {"password", "1234567", 400},
      {"password", "12345678", 200},
      {"birthdate", "2023-02-29", 400},
      {"birthdate", "2024-13-01", 400},
      {"birthdate", "01-01-2000", 400},
      {"birthdate", "2999-01-01", 400},
      {"birthdate", "2024-02-29", 200},
      {"username", "has space", 400},
      {"username", "", 400},
      {"display_name", "   ", 400},
      {"display_name", "Zoë the Great", 200},
  };
  int serial = 0;
  for (const Case& c : cases) {
    // Each case gets its own address, because the accepted ones create accounts and a repeated
    // address would answer 409 instead of the status under test. Since the rest of the body is
    // valid, a refusal can only come from the replaced field.
    Json body = {{"email", "user" + std::to_string(++serial) + "@example.com"},
                 {"username", "user"},
                 {"display_name", "User"},
                 {"birthdate", ""},
                 {"password", "password123"}};
    body[c.field] = c.value;
    const Reply reply = api("POST", "/auth/register", body.dump());
    if (c.status == 200) {
      EXPECT_EQ(reply.status, 200) << c.field << " " << c.value << " " << reply.body;
    } else {
      SCOPED_TRACE(std::string(c.field) + " " + c.value.dump());
      expect_failure(reply, c.status);
    }
  }

  register_user("dup@example.com");
  const Json again = {{"email", " DUP@example.COM"}, {"username", "u"}, {"display_name", "U"},
                      {"password", "password123"}};
  expect_failure(api("POST", "/auth/register", again.dump()), 409);
}

TEST_F(DevServerTest, MalformedRequestsGetTheErrorEnvelope) {
  // The token goes along with all the cases below, so a missing sign-in cannot answer 401 before
  // the fault in the request is seen.
  const std::string token = register_user("shape@example.com");
  struct Case {
    const char* method;
    const char* route;
    const char* body;
    int status;
  };
  // The last four rows separate two errors: a route nobody knows is 404, while a known route asked
  // with the wrong method is 405.
  const Case cases[] = {
      {"POST", "/auth/login", "{\"email\": ", 400},
      {"POST", "/auth/login", "[1, 2]", 400},
      {"POST", "/auth/login", "", 400},
      {"POST", "/auth/login", R"({"email": ["x"], "password": "p"})", 400},
      {"POST", "/auth/login", R"({"email": "shape@example.com"})", 400},
      {"POST", "/purchase/pack", "\"free-pack\"", 400},
      {"POST", "/purchase/pack", R"({"pack_slug": 7})", 400},
      {"POST", "/save", R"({"app_slug": "kelbix", "save": [1]})", 400},
      {"POST", "/save", R"({"app_slug": "../x", "save": {}})", 400},
      {"GET", "/nope", "", 404},
      {"GET", "/", "", 404},
      {"GET", "/auth/login", "", 405},
      {"POST", "/health", "{}", 405},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.route + " " + c.body);
    // Both URL forms must refuse in the same way, so each row runs twice.
    for (bool query_route : {false, true}) expect_failure(api(c.method, c.route, c.body, token, query_route), c.status);
  }
  EXPECT_EQ(api("GET", "/nope").json["error"], "Unknown route");
  // A missing route counts as an unknown one. In the next call %2F decodes to a slash, giving
  // "/nope", and the extra parameter must not change the result.
  expect_failure(raw("GET", "/quarrow/api/v1/index.php"), 404);
  expect_failure(raw("GET", "/quarrow/api/v1/index.php?route=%2Fnope&x=1"), 404);
}

TEST_F(DevServerTest, QueryRoutesAnswerAsCleanUrlsDo) {
  const std::string token = register_user("query@example.com");
  const Reply bought = api("POST", "/purchase/pack", R"({"pack_slug": "free-pack"})", token, true);
  EXPECT_EQ(bought.json["status"], "paid") << bought.body;
  const Reply saved = api("POST", "/save", R"({"app_slug": "kelbix", "save": {"level": 4}})", token, true);
  EXPECT_EQ(saved.status, 200) << saved.body;

  // Bodies are compared as text, not as parsed JSON, so even the order of the fields has to agree
  // between the two forms.
  for (const char* route : {"/me/library", "/packs?app=kelbix", "/save?app_slug=kelbix"}) {
    const Reply clean = api("GET", route, "", token, false);
    const Reply query = api("GET", route, "", token, true);
    EXPECT_EQ(clean.status, 200) << route << clean.body;
    EXPECT_EQ(query.status, clean.status) << route;
    EXPECT_EQ(query.body, clean.body) << route;
  }
  // Saved through index.php and read through the clean URL: both forms work on the same stored
  // data.
  EXPECT_EQ(api("GET", "/save?app_slug=kelbix", "", token).json["save"], (Json{{"level", 4}}));
}

TEST_F(DevServerTest, QueryRoutesOnlyModeRefusesCleanUrls) {
  ServerConfig only = config();
  only.query_routes_only = true;
  start(only);
  EXPECT_EQ(api("GET", "/health").status, 404);
  // The empty object lacks the fields a registration needs, so 404 instead of 400 shows that the
  // path was refused before the body mattered.
  EXPECT_EQ(api("POST", "/auth/register", "{}").status, 404);
  const Reply health = api("GET", "/health", "", "", true);
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.json["ok"], true);

  const Json body = {{"email", "only@example.com"}, {"username", "only"}, {"display_name", "Only"},
                     {"password", "password123"}};
  const Reply registered = api("POST", "/auth/register", body.dump(), "", true);
  ASSERT_EQ(registered.status, 200) << registered.body;
  EXPECT_EQ(api("GET", "/me/library", "", registered.json["token"], true).status, 200);
}

// Walks a purchase through its states: a free pack is owned at once, a second request reports
// "already_owned", and a priced pack is owned only after its checkout page has been paid.
TEST_F(DevServerTest, PurchaseAnswersFreePaidAndOwnedPacks) {
  const std::string token = register_user("buyer@example.com");
  const Reply free = api("POST", "/purchase/pack", R"({"pack_slug": "free-pack"})", token);
  ASSERT_EQ(free.status, 200) << free.body;
  EXPECT_EQ(free.json["owned"], true);
  EXPECT_EQ(free.json["status"], "paid");
  EXPECT_EQ(free.json["pack"], (Json{{"slug", "free-pack"}, {"title", "Free Pack"}}));
  const Reply again = api("POST", "/purchase/pack", R"({"pack_slug": "free-pack"})", token);
  EXPECT_EQ(again.json["owned"], true);
  EXPECT_EQ(again.json["status"], "already_owned");

  const Reply paid = api("POST", "/purchase/pack", R"({"pack_slug": "space-cats"})", token);
  ASSERT_EQ(paid.status, 200) << paid.body;
  const std::string url = paid.json.value("checkout_url", "");
  const std::string prefix = server_->origin() + "/quarrow/checkout/";
  // Searching backwards from position 0 can match only at the very start, so this means "begins
  // with prefix".
  ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
  EXPECT_NE(paid.json["owned"], true);
  EXPECT_NE(paid.json["status"], "paid");
  // Asking for a checkout must not grant the pack: the library still holds the free one alone.
  EXPECT_EQ(slugs(api("GET", "/me/library", "", token).json["owned_packs"]), (std::vector<std::string>{"free-pack"}));

  // The client already knows host and port, so the origin is cut off to leave a path such as
  // "/quarrow/checkout/" plus the id.
  const std::string checkout_path = url.substr(server_->origin().size());
  const Reply page = raw("GET", checkout_path);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Space &lt;Cats&gt; &amp; Co"), std::string::npos);
  EXPECT_NE(page.body.find("$1.99"), std::string::npos);
  EXPECT_NE(page.body.find("action=\"" + checkout_path + "/pay\""), std::string::npos);
  EXPECT_NE(page.body.find(">Pay</button>"), std::string::npos);

  // No token is sent here, as a browser that opens the link has none. The id in the path is enough
  // to credit the pack to the account that asked for it.
  const Reply done = raw("POST", checkout_path + "/pay");
  EXPECT_EQ(done.status, 200);
  EXPECT_NE(done.body.find("Payment complete — return to the game and press Sync Packs."), std::string::npos);
  const Reply library = api("GET", "/me/library", "", token);
  EXPECT_EQ(slugs(library.json["owned_packs"]), (std::vector<std::string>{"free-pack", "space-cats"}));
  for (const Json& item : library.json["owned_packs"]) {
    EXPECT_EQ(item["owned"], true);
    EXPECT_EQ(item["age_allowed"], true);
  }
  EXPECT_EQ(api("POST", "/purchase/pack", R"({"pack_slug": "space-cats"})", token).json["status"], "already_owned");

  expect_failure(api("POST", "/purchase/pack", R"({"pack_slug": "nope"})", token), 400);
  expect_failure(api("POST", "/purchase/pack", R"({"pack_slug": "free-pack"})"), 401);
  // An id that belongs to no checkout gives 404 for the page and for the payment alike.
  EXPECT_EQ(raw("GET", "/quarrow/checkout/" + std::string(32, '0')).status, 404);
  EXPECT_EQ(raw("POST", "/quarrow/checkout/" + std::string(32, '0') + "/pay").status, 404);
}

TEST_F(DevServerTest, DownloadGivesOwnersAZipOfThePackImages) {
  const std::string owner = register_user("owner@example.com");
  const std::string stranger = register_user("stranger@example.com");
  api("POST", "/purchase/pack", R"({"pack_slug": "free-pack"})", owner);

  expect_failure(api("GET", "/download/pack?slug=free-pack", "", stranger), 403);
  expect_failure(api("GET", "/download/pack?slug=free-pack"), 401);
  // A pack that does not exist answers like one that is not owned, with 403. Only a request
  // without a slug is a 400.
  expect_failure(api("GET", "/download/pack?slug=missing", "", owner), 403);
  expect_failure(api("GET", "/download/pack", "", owner), 400);

  for (bool query_route : {false, true}) {
    const Reply zip = api("GET", "/download/pack?slug=free-pack", "", owner, query_route);
    ASSERT_EQ(zip.status, 200);
    EXPECT_EQ(zip.content_type, "application/zip");
    // Comparing whole maps also proves what is left out: pack.json, notes.txt and .hidden.png must
    // not be in the zip, and the image in the subfolder keeps its relative path.
    EXPECT_EQ(unzip(zip.body), (std::map<std::string, std::string>{{"a.png", "AAA"}, {"sub/b.png", "BBB"}}));
  }
}

TEST_F(DevServerTest, AgeLimitFollowsTheBirthdate) {
  // Birthdates are worked out from the current year so that the cases do not age. With a birthday
  // on 1 January the ages are exactly 10 and 30 on whatever day the test runs, well clear of the
  // limit of 18.
  const CalendarDate today = CalendarDate::today_utc();
  struct Case {
    std::string birthdate;
    bool allowed;
  };
  const Case cases[] = {
      {"", false},
      {std::to_string(today.year - 10) + "-01-01", false},
      {std::to_string(today.year - 30) + "-01-01", true},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("birthdate '" + c.birthdate + "'");
    const std::string token = register_user("age" + std::to_string(++serial) + "@example.com", c.birthdate);
    const Json packs = api("GET", "/packs?app=kelbix", "", token).json["packs"];
    // Stops the test before packs[1] is read from a list that is too short.
    ASSERT_EQ(packs.size(), 3u);
    EXPECT_EQ(packs[1]["slug"], "grown-ups");
    EXPECT_EQ(packs[1]["age_allowed"], c.allowed);
    EXPECT_EQ(packs[0]["age_allowed"], true);
    const Reply bought = api("POST", "/purchase/pack", R"({"pack_slug": "grown-ups"})", token);
    if (c.allowed) {
      EXPECT_EQ(bought.json["status"], "paid") << bought.body;
      // Each case uses a fresh account, so the pack just bought is the only one in the library and
      // sits at index 0.
      EXPECT_EQ(api("GET", "/me/library", "", token).json["owned_packs"][0]["age_allowed"], true);
    } else {
      expect_failure(bought, 403);
      expect_failure(api("GET", "/download/pack?slug=grown-ups", "", token), 403);
    }
  }
}

TEST_F(DevServerTest, CloudSaveIsKeptPerUserAndApp) {
  const std::string token = register_user("saver@example.com");
  const std::string other = register_user("other@example.com");
  const Reply empty = api("GET", "/save?app_slug=kelbix", "", token);
  ASSERT_EQ(empty.status, 200) << empty.body;
  // An account without a save gets the key with a null value. Checking for the key first tells
  // that apart from a reply that leaves it out.
  ASSERT_TRUE(empty.json.contains("save"));
  EXPECT_TRUE(empty.json["save"].is_null());

  // Negative numbers, lists and text are mixed because the save must come back equal as a whole,
  // without the server changing or dropping fields.
  const Json save = {{"current_level", 12}, {"level", 12}, {"money", -40}, {"unlocked_pack_ids", {"default"}},
                     {"completed_level_ids", {1, 2, 3}}, {"updated_at", "2024-05-01T10:00:00"}};
  EXPECT_EQ(api("POST", "/save", Json{{"app_slug", "kelbix"}, {"save", save}}.dump(), token).status, 200);
  EXPECT_EQ(api("GET", "/save?app_slug=kelbix", "", token).json["save"], save);
  // Another app of the same user and the same app of another user both stay empty, so a save is
  // found by the pair of user and app.
  EXPECT_TRUE(api("GET", "/save?app_slug=other-app", "", token).json["save"].is_null());
  EXPECT_TRUE(api("GET", "/save?app_slug=kelbix", "", other).json["save"].is_null());
  expect_failure(api("GET", "/save", "", token), 400);
  expect_failure(api("GET", "/save?app_slug=kelbix"), 401);

  // Just over the save limit, and beyond what any request may carry.
  for (std::size_t size : {std::size_t{1024 * 1024 + 16}, std::size_t{3 * 1024 * 1024}}) {
    const Json big = {{"app_slug", "kelbix"}, {"save", {{"blob", std::string(size, 'x')}}}};
    expect_failure(api("POST", "/save", big.dump(), token), 413);
  }
  // The refused uploads must leave the earlier save untouched.
  EXPECT_EQ(api("GET", "/save?app_slug=kelbix", "", token).json["save"], save);
}

// Sends text that would alter an SQL statement if it were pasted into one. It has to act as
// ordinary data: logins with it fail with 401, and a name containing it is stored and returned
// unchanged.
TEST_F(DevServerTest, QuotesInInputStayPlainText) {
  const std::string token = register_user("o'brien@example.com");
  EXPECT_FALSE(token.empty());
  expect_failure(login("' OR '1'='1", "' OR '1'='1"), 401);
  expect_failure(login("o'brien@example.com' --", "anything"), 401);

  const std::string name = "Robert'); DROP TABLE users;--";
  const Json body = {{"email", "bobby@example.com"}, {"username", "bobby"}, {"display_name", name},
                     {"password", "password123"}};
  const Reply reply = api("POST", "/auth/register", body.dump());
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json["user"]["display_name"], name);
  EXPECT_EQ(login("bobby@example.com", "password123").json["user"]["display_name"], name);
  // Logging in again after the "DROP TABLE" name was stored shows that the accounts are still
  // there.
  EXPECT_EQ(login("o'brien@example.com", "password123").status, 200);
}

TEST_F(DevServerTest, DatabaseHoldsNoTokenOrPasswordInClear) {
  const std::string password = "correct horse battery";
  const std::string token = register_user("secret@example.com", "", password);
  const std::string second = login("secret@example.com", password).json["token"];
  ASSERT_EQ(api("GET", "/me/library", "", second).status, 200);
  // The server is stopped first, so the file is no longer being written while it is read.
  server_->stop();

  const fs::path file = root_ / "data" / "quarrow.sqlite";
  const std::string bytes = read_file(file);
  // Needed for the checks below: in an empty string nothing is ever found, so they would pass
  // without proving anything.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find(token), std::string::npos);
  EXPECT_EQ(bytes.find(second), std::string::npos);
  EXPECT_EQ(bytes.find(password), std::string::npos);
  // Shows that a password hash really is in this file, and so that the searches above looked in
  // the right place.
  EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
  // The word struct is required, because stat is also the name of the function called on the next
  // line.
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DevServerTest, AccountsAndPacksSurviveARestart) {
  const std::string token = register_user("keep@example.com");
  api("POST", "/purchase/pack", R"({"pack_slug": "free-pack"})", token);
  api("POST", "/save", R"({"app_slug": "kelbix", "save": {"money": 99}})", token);

  // Starts again with the same config() and so the same data folder. The port may differ, but the
  // token, the purchase, the save and the password must all still work.
  start();
  EXPECT_EQ(slugs(api("GET", "/me/library", "", token).json["owned_packs"]), (std::vector<std::string>{"free-pack"}));
  EXPECT_EQ(api("GET", "/save?app_slug=kelbix", "", token).json["save"], (Json{{"money", 99}}));
  EXPECT_EQ(login("keep@example.com", "password123").status, 200);
  expect_failure(api("POST", "/auth/register",
                     Json{{"email", "keep@example.com"}, {"username", "k"}, {"display_name", "K"},
                          {"password", "password123"}}
                         .dump()),
                 409);
}

TEST_F(DevServerTest, ServesHttpsWithTheGivenCertificate) {
  const kelbix::testing::TestCertificate certificate;
  ASSERT_TRUE(certificate.ready());
  ServerConfig tls = config();
  tls.tls_cert = certificate.cert_file();
  tls.tls_key = certificate.key_file();
  start(tls);
  EXPECT_EQ(server_->origin().rfind("https://", 0), 0u);

  httplib::SSLClient client("127.0.0.1", server_->port());
  // Verification is off, so this covers the encrypted exchange and not whether a client would
  // accept the certificate.
  client.enable_server_certificate_verification(false);
  const Json body = {{"email", "tls@example.com"}, {"username", "tls"}, {"display_name", "Tls"},
                     {"password", "password123"}};
  const auto registered = client.Post("/quarrow/api/v1/auth/register", body.dump(), "application/json");
  ASSERT_TRUE(registered);
  ASSERT_EQ(registered->status, 200) << registered->body;
  const std::string token = Json::parse(registered->body)["token"];
  const auto bought = client.Post("/quarrow/api/v1/purchase/pack", {{"Authorization", "Bearer " + token}},
                                  R"({"pack_slug": "space-cats"})", "application/json");
  ASSERT_TRUE(bought);
  const std::string url = Json::parse(bought->body).value("checkout_url", "");
  // The checkout link must carry the https scheme and the actual port, or a browser could not open
  // it.
  EXPECT_EQ(url.rfind("https://127.0.0.1:" + std::to_string(server_->port()) + "/quarrow/checkout/", 0), 0u) << url;

  // A bad certificate is told at once, also beside a running server on the same folder.
  for (const std::string& data : {(root_ / "broken-data").string(), config().data_dir}) {
    SCOPED_TRACE(data);
    ServerConfig broken = config();
    broken.data_dir = data;
    broken.tls_cert = (root_ / "missing.pem").string();
    // The key is a good one, so the missing certificate is the only reason for start() to fail.
    // The error must name that file.
    broken.tls_key = tls.tls_key;
    DevServer refused(broken);
    std::string error;
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_FALSE(refused.start(error));
    EXPECT_NE(error.find("missing.pem"), std::string::npos) << error;
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(2));
  }
}

// The browser build's folder, served at /play/ beside the API.
class WebFilesTest : public DevServerTest {
 protected:
  // Replaces the base SetUp without calling it, so these tests have no packs, and starts the
  // server once with web_dir set.
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    write_file(web_ / "index.html", "<!doctype html>page");
    // The length is given because the text contains zero bytes: built from the literal alone, the
    // string would end at the first one and be empty.
    write_file(web_ / "index.wasm", std::string("\0asm\1\0\0\0", 8));
    write_file(web_ / "content/image_packs/default/a b.png", "PNG");
    write_file(web_ / ".secret", "hidden");
    write_file(root_ / "outside.txt", "private");
    // The link itself lies inside the served folder but leads out of it, so looking at the
    // requested path alone would not reveal that.
    fs::create_symlink(root_ / "outside.txt", web_ / "link.txt");
    ServerConfig with = config();
    with.web_dir = web_.string();
    start(with);
  }

  // Can use root_ because the base class is constructed before this member. It is set before SetUp
  // checks root_, but nothing is written to it until that check has passed.
  const fs::path web_ = root_ / "dist";
};

TEST_F(WebFilesTest, ServesTheFolderWithContentTypes) {
  struct Case {
    const char* path;
    const char* body;
    const char* type;
  };
  const Case cases[] = {
      {"/play/", "<!doctype html>page", "text/html; charset=utf-8"},
      {"/play/index.html", "<!doctype html>page", "text/html; charset=utf-8"},
      {"/play/content/image_packs/default/a%20b.png", "PNG", "image/png"},
  };
  for (const Case& c : cases) {
    const Reply reply = raw("GET", c.path);
    EXPECT_EQ(reply.status, 200) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
    EXPECT_EQ(reply.content_type, c.type) << c.path;
  }
  // Kept out of the table because its body contains zero bytes, which a plain C string cannot
  // hold. The size of 8 shows that nothing was cut off.
  const Reply wasm = raw("GET", "/play/index.wasm");
  EXPECT_EQ(wasm.status, 200);
  EXPECT_EQ(wasm.body.size(), 8u);
  EXPECT_EQ(wasm.content_type, "application/wasm");
  // The API still answers on the same origin.
  EXPECT_EQ(api("GET", "/health").status, 200);
}

TEST_F(WebFilesTest, NothingOutsideTheFolderIsServed) {
  // Covers climbing out with plain and encoded dots, a dot file, a link leading outside, a missing
  // file, a folder without an index page, and "/plays", which merely begins with the same letters
  // as the prefix.
  for (const char* path : {"/play/../outside.txt", "/play/%2e%2e/outside.txt", "/play/content/../../outside.txt",
                           "/play/.secret", "/play/link.txt", "/play/missing.js", "/play/content/", "/plays"}) {
    const Reply reply = raw("GET", path);
    EXPECT_EQ(reply.status, 404) << path;
    // The two words are the contents of outside.txt and .secret, so even an error page must not
    // quote them.
    EXPECT_EQ(reply.body.find("private"), std::string::npos) << path;
    EXPECT_EQ(reply.body.find("hidden"), std::string::npos) << path;
  }
}

TEST_F(WebFilesTest, BarePrefixRedirectsToTheFolder) {
  // If the client followed the redirect, the test would see the page at /play/ with status 200
  // instead of the 301 itself.
  client_->set_follow_location(false);
  const httplib::Result result = client_->Get("/play");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 301);
  EXPECT_EQ(result->get_header_value("Location"), "/play/");
}

}  // namespace
}  // namespace quarrow
