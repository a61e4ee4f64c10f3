#include "apps/quarrow_devserver/calendar_date.h"
#include "apps/quarrow_devserver/server_config.h"
#include "apps/quarrow_devserver/storage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quarrow {
namespace {

TEST(CalendarDate, AcceptsOnlyRealDaysInTheTypedForm) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"2000-02-29", true},  {"1900-02-29", false}, {"2023-02-29", false}, {"2024-04-31", false},
      {"2024-12-31", true},  {"2024-13-01", false}, {"2024-00-10", false}, {"2024-01-00", false},
      {"2024-1-01", false},  {"24-01-01", false},   {"2024/01/01", false}, {"2024-01-01 ", false},
      {"abcd-ef-gh", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CalendarDate::parse(c.text).has_value(), c.valid) << c.text;
}

TEST(CalendarDate, CountsAYearOnlyOnceTheBirthdayHasCome) {
  const CalendarDate born{2006, 7, 15};
  EXPECT_EQ(born.years_until({2024, 7, 14}), 17);
  EXPECT_EQ(born.years_until({2024, 7, 15}), 18);
  EXPECT_EQ(born.years_until({2024, 6, 30}), 17);
  EXPECT_EQ(born.years_until({2024, 8, 1}), 18);
  EXPECT_EQ(born.years_until({2006, 7, 15}), 0);
}

TEST(ServerConfig, ReadsFlagsAndRefusesBadCommandLines) {
  ServerConfig config;
  std::string error;
  ASSERT_TRUE(config.parse({"--host", "0.0.0.0", "--port", "0", "--data", "d", "--packs", "p", "--tls-cert", "c",
                            "--tls-key", "k", "--query-routes-only", "--fast-hash"},
                           error))
      << error;
  EXPECT_EQ(config.host, "0.0.0.0");
  EXPECT_EQ(config.port, 0);
  EXPECT_EQ(config.data_dir, "d");
  EXPECT_EQ(config.packs_dir, "p");
  EXPECT_TRUE(config.uses_tls());
  EXPECT_TRUE(config.query_routes_only);
  EXPECT_TRUE(config.fast_hash);

  const std::vector<std::vector<std::string>> bad = {
      {"--port", "70000"}, {"--port", "12ab"}, {"--port"}, {"--tls-cert", "c"}, {"--bogus"}, {"--data", ""}};
  for (const auto& args : bad) {
    ServerConfig other;
    EXPECT_FALSE(other.parse(args, error)) << args[0];
  }
}

TEST(ServerConfig, ReadsTheLimitsAndThePublicOrigin) {
  ServerConfig config;
  std::string error;
  ASSERT_TRUE(config.parse({"--public-origin", "https://store.example.com/", "--app", "second-game",
                            "--token-lifetime-days", "7", "--request-timeout", "3", "--max-connections", "50",
                            "--max-client-connections", "5", "--workers", "2", "--save-quota", "4096"},
                           error))
      << error;
  EXPECT_EQ(config.public_origin, "https://store.example.com");
  EXPECT_EQ(config.app_slugs, (std::vector<std::string>{"kelbix", "second-game"}));
  EXPECT_EQ(config.token_lifetime_seconds, 7 * 24 * 3600);
  EXPECT_EQ(config.request_timeout_ms, 3000);
  EXPECT_EQ(config.max_connections, 50u);
  EXPECT_EQ(config.max_client_connections, 5u);
  EXPECT_EQ(config.workers, 2u);
  EXPECT_EQ(config.save_quota_bytes, 4096u);
  EXPECT_EQ(ServerConfig().token_lifetime_seconds, 30 * 24 * 3600);

  const std::vector<std::vector<std::string>> bad = {
      {"--public-origin", "evil.example"},        {"--public-origin", "http://a.example/path"},
      {"--public-origin", "javascript://x\"y"},  {"--public-origin", "ftp://a.example"},
      {"--app", "../saves"},                      {"--token-lifetime-days", "0"},
      {"--max-client-connections", "0"},         {"--workers", "-1"},
      {"--save-quota", "12"},
  };
  for (const auto& args : bad) {
    ServerConfig other;
    EXPECT_FALSE(other.parse(args, error)) << args[0] << " " << args[1];
  }
}

TEST(Storage, SessionsLapseAfterTheLifetimeSinceTheirLastUse) {
  kelbix::testing::TempFolder folder("quarrow-sessions");
  std::string error;
  auto storage = Storage::open(folder.path(), 1000, error);
  ASSERT_TRUE(storage) << error;
  UserRecord user;
  user.email = "user@example.com";
  user.password_hash = "x";
  ASSERT_EQ(storage->insert_user(user), Storage::Insert::ok);
  ASSERT_TRUE(storage->insert_session("used", user.id, "", "", 0));
  ASSERT_TRUE(storage->insert_session("idle", user.id, "", "", 0));

  struct Use {
    const char* session;
    std::int64_t at;
    bool live;
  };
  const Use uses[] = {
      {"used", 999, true},    // each use moves the end on
      {"used", 1900, true},
      {"idle", 1000, false},  // a lifetime after its sign-in, unused
      {"used", 2899, true},
      {"used", 3899, false},
      {"used", 3900, false},  // gone for good once lapsed
  };
  for (const Use& use : uses) {
    EXPECT_EQ(storage->session_user(use.session, use.at).has_value(), use.live) << use.session << " at " << use.at;
  }
}

// A database as the first version of the service left it: sessions without a last use, one of
// them signed in 40 days ago.
class FirstVersionDatabase : public ::testing::Test {
 protected:
  static constexpr std::int64_t LIFETIME = 30 * 24 * 3600;

  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    const std::int64_t signed_in = now_seconds() - 40 * 24 * 3600;
    run("CREATE TABLE users (id INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE, username TEXT NOT NULL, "
        "display_name TEXT NOT NULL, birthdate TEXT NOT NULL DEFAULT '', password_hash TEXT NOT NULL, "
        "created_at INTEGER NOT NULL);"
        "CREATE TABLE sessions (token_digest TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) "
        "ON DELETE CASCADE, device_id TEXT NOT NULL DEFAULT '', device_name TEXT NOT NULL DEFAULT '', "
        "created_at INTEGER NOT NULL);"
        "INSERT INTO users VALUES (1, 'old@example.com', 'old', 'Old', '', 'x', 0);"
        "INSERT INTO sessions VALUES ('old-token', 1, '', '', " + std::to_string(signed_in) + ");");
  }

  // Runs SQL on the database file directly; false when it fails.
  bool run(const std::string& sql) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(path().c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    EXPECT_TRUE(ok) << sql;
    return ok;
  }

  std::string path() const { return folder_.path() + "/" + Storage::FILE_NAME; }

  kelbix::testing::TempFolder folder_{"quarrow-migrate"};
};

TEST_F(FirstVersionDatabase, SessionsInUseBeforeTheUpgradeStayLive) {
  std::string error;
  auto storage = Storage::open(folder_.path(), LIFETIME, error);
  ASSERT_TRUE(storage) << error;
  EXPECT_EQ(storage->session_user("old-token", now_seconds()), std::optional<std::int64_t>(1));
  // Counted from the upgrade, so unused it still lapses in time.
  EXPECT_FALSE(storage->session_user("old-token", now_seconds() + LIFETIME + 60).has_value());
}

TEST_F(FirstVersionDatabase, AnUpgradeThatFailsPartWayLeavesTheFileAsItWas) {
  // Makes the step after the new column fail, as a crash there would stop it.
  ASSERT_TRUE(run("CREATE TRIGGER stop_upgrade BEFORE UPDATE ON sessions BEGIN SELECT RAISE(ABORT, 'stopped'); END;"));
  std::string error;
  EXPECT_FALSE(Storage::open(folder_.path(), LIFETIME, error));
  ASSERT_TRUE(run("DROP TRIGGER stop_upgrade;"));
  auto storage = Storage::open(folder_.path(), LIFETIME, error);
  ASSERT_TRUE(storage) << error;
  EXPECT_TRUE(storage->session_user("old-token", now_seconds()).has_value());
}

}  // namespace
}  // namespace quarrow
