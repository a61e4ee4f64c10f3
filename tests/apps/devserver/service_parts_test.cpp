#include "apps/quarrow_devserver/calendar_date.h"
#include "apps/quarrow_devserver/server_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace quarrow
