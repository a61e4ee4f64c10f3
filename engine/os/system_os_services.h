#pragma once

#include <random>
#include <sys/types.h>
#include <vector>

#include "engine/os/os_services.h"

namespace engine {

// The operating system itself: the desktop's browser, its clock and its entropy.
class SystemOsServices : public OsServices {
public:
    SystemOsServices() = default;
    SystemOsServices(const SystemOsServices&) = delete;
    SystemOsServices& operator=(const SystemOsServices&) = delete;
    ~SystemOsServices() override;

    // Only http and https addresses are handed on, as one argument of "xdg-open" started
    // without a shell, so no address can run a command or pass itself off as an option.
    bool open_url(const std::string& url) override;
    // The kernel's name as uname reports it ("Linux").
    std::string os_name() const override;
    LocalDateTime local_date_time() const override;
    std::int64_t unix_time() const override;
    std::uint32_t random_u32() override;

private:
    // Launched browsers not yet reaped; collected without waiting at each launch.
    void reap_finished();

    std::vector<pid_t> children_;
    std::random_device entropy_;
};

// The local date and time now, as the system's clock and time zone give it.
LocalDateTime local_date_time_now();

// Whether the system browser may be handed this address: http or https, with no control
// characters or spaces.
bool is_openable_url(const std::string& url);

}  // namespace engine
