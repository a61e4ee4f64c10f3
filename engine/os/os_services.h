#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// What the game asks of the operating system. The window build uses the real system; tests and
// the driver substitute their own to record opened pages and fix the clock.
class OsServices {
public:
    virtual ~OsServices() = default;

    // Hands the address to the system browser; false when that could not be started.
    virtual bool open_url(const std::string& url) = 0;
    virtual std::string os_name() const = 0;
    virtual LocalDateTime local_date_time() const = 0;
    virtual std::int64_t unix_time() const = 0;
    // An unseeded random number.
    virtual std::uint32_t random_u32() = 0;
};

}  // namespace engine
