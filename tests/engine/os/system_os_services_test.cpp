#include <gtest/gtest.h>

#include <ctime>

#include "engine/os/system_os_services.h"

namespace engine {
namespace {

TEST(SystemOsServices, OnlyWebAddressesReachTheBrowser) {
    const std::pair<const char*, bool> cases[] = {
        {"https://quarrow.example/quarrow/", true},
        {"http://127.0.0.1:8787/checkout?id=1&x=%20", true},
        {"", false},
        {"-help", false},
        {"--version https://x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS//missing-colon", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"https://a\tb", false},
        {"https://a\x7f", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(is_openable_url(url), ok) << url;
    SystemOsServices os;
    // Refused before anything is started: no browser opens during the test.
    EXPECT_FALSE(os.open_url("file:///etc/passwd"));
    EXPECT_FALSE(os.open_url("-a https://x"));
}

TEST(SystemOsServices, NameClockAndRandomComeFromTheSystem) {
    SystemOsServices os;
    EXPECT_EQ(os.os_name(), "Linux");
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t now = os.unix_time();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
    const LocalDateTime t = os.local_date_time();
    EXPECT_GE(t.year, 2024);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
    EXPECT_TRUE(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 60);
    // Sixteen draws that all agree would mean the source is not random at all.
    const std::uint32_t first = os.random_u32();
    bool differs = false;
    for (int i = 0; i < 16; ++i) differs = differs || os.random_u32() != first;
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace engine
