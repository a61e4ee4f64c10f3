#include "engine/net/service_origin.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct OriginCase {
    const char* origin;
    const char* normalized;  // "" when refused
};

const OriginCase ORIGIN_CASES[] = {
    {"https://quarrow.example.com", "https://quarrow.example.com"},
    {"https://Quarrow.Example.COM:8443/", "https://quarrow.example.com:8443"},
    {"HTTPS://api.example.com", "https://api.example.com"},
    {"https://203.0.113.7:443", "https://203.0.113.7:443"},
    {"https://[2001:db8::1]:9443", "https://[2001:db8::1]:9443"},
    {"https://example.com:0080", "https://example.com:80"},
    // Plain HTTP only where the token never leaves the machine.
    {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
    {"http://127.1.2.3", "http://127.1.2.3"},
    {"http://localhost:3000/", "http://localhost:3000"},
    {"http://LOCALHOST", "http://localhost"},
    {"http://[::1]:8080", "http://[::1]:8080"},
    {"http://[0:0:0:0:0:0:0:1]", "http://[0:0:0:0:0:0:0:1]"},
    {"http://example.com", ""},
    {"http://192.168.1.10:8080", ""},
    {"http://localhost.example.com", ""},
    {"http://127.0.0.1.nip.io", ""},
    {"http://[::ffff:127.0.0.1]", ""},
    {"http://127.1", ""},
    // Only a host and a port.
    {"https://example.com/quarrow", ""},
    {"https://example.com//", ""},
    {"https://example.com?x=1", ""},
    {"https://example.com#top", ""},
    {"https://user:pass@example.com", ""},
    {"https://example.com@evil.test", ""},
    {"https://example.com:", ""},
    {"https://example.com:65536", ""},
    {"https://example.com:0", ""},
    {"https://example.com:80x", ""},
    {"https://example.com:8443:1", ""},
    {"https://", ""},
    {"https:///", ""},
    {"https://exa mple.com", ""},
    {"https://example.com ", ""},
    {" https://example.com", ""},
    {"https://example.com\n", ""},
    {"https://-bad-.com", ""},
    {"https://example..com", ""},
    {"https://example.com.", ""},
    {"https://999.0.0.1", ""},
    {"https://[::1", ""},
    {"https://[nope]", ""},
    {"https://[::1]x", ""},
    {"https://[fe80::1%25eth0]", ""},
    {"https://ex%61mple.com", ""},
    {"ftp://example.com", ""},
    {"example.com", ""},
    {"//example.com", ""},
    {"", ""},
};

TEST(ServiceOriginTest, AcceptsHttpsAndLoopbackHttpOnly) {
    for (const auto& c : ORIGIN_CASES) {
        SCOPED_TRACE(std::string("origin \"") + c.origin + "\"");
        const bool expected = c.normalized[0] != '\0';
        std::string why = "untouched";
        EXPECT_EQ(engine::is_acceptable_service_origin(c.origin, &why), expected);
        if (expected) {
            EXPECT_EQ(why, "untouched");
        } else {
            EXPECT_NE(why, "untouched");
            EXPECT_FALSE(why.empty());
        }
        EXPECT_EQ(engine::normalize_service_origin(c.origin), c.normalized);
        EXPECT_EQ(engine::is_acceptable_service_origin(c.origin, nullptr), expected);
    }
}

TEST(ServiceOriginTest, RefusalSaysWhy) {
    std::string why;
    ASSERT_FALSE(engine::is_acceptable_service_origin("http://example.com", &why));
    EXPECT_NE(why.find("https://"), std::string::npos) << why;
    ASSERT_FALSE(engine::is_acceptable_service_origin("https://example.com/api", &why));
    EXPECT_NE(why.find("path"), std::string::npos) << why;
    ASSERT_FALSE(engine::is_acceptable_service_origin("https://a:b@example.com", &why));
    EXPECT_NE(why.find("password"), std::string::npos) << why;
}

}  // namespace
