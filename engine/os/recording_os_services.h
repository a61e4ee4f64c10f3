#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/os/os_services.h"

namespace engine {

// Stands in for the operating system in tests and the QA driver: pages are listed instead of
// opened, and the clock and the random numbers are whatever the caller sets.
class RecordingOsServices : public OsServices {
public:
    bool open_url(const std::string& url) override {
        opened_urls.push_back(url);
        return true;
    }
    std::string os_name() const override { return name; }
    LocalDateTime local_date_time() const override { return date_time; }
    std::int64_t unix_time() const override { return unix_seconds; }
    // The queued values in turn, then `random_value` for ever.
    std::uint32_t random_u32() override {
        if (next_random_ < random_values.size()) return random_values[next_random_++];
        return random_value;
    }

    std::vector<std::string> opened_urls;
    std::string name = "Linux";
    LocalDateTime date_time{2024, 1, 2, 3, 4, 5};
    std::int64_t unix_seconds = 1700000000;
    std::vector<std::uint32_t> random_values;
    std::uint32_t random_value = 4242;

private:
    std::size_t next_random_ = 0;
};

}  // namespace engine
