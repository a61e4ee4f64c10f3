#pragma once

#include <random>

#include "engine/os/os_services.h"

namespace engine {

// The browser as the operating system: pages open in a new tab, the clock and the entropy are
// the browser's.
class WebOsServices : public OsServices {
public:
    // Only http and https addresses open, in a new tab that cannot reach back into the game's.
    bool open_url(const std::string& url) override;
    // "Web": the page cannot tell the device's system reliably, and the service needs no more.
    std::string os_name() const override;
    LocalDateTime local_date_time() const override;
    std::int64_t unix_time() const override;
    std::uint32_t random_u32() override;

private:
    std::random_device entropy_;
};

}  // namespace engine
