#include "engine/os/web_os_services.h"

#include <ctime>

#include <emscripten.h>

#include "engine/os/system_os_services.h"

namespace engine {

namespace {

// Opens the page in a new tab of its own.
EM_JS(int, kelbix_open_tab, (const char* url), {
    try {
        window.open(UTF8ToString(url), '_blank', 'noopener');
        return 1;
    } catch (e) {
        return 0;
    }
});

}  // namespace

bool WebOsServices::open_url(const std::string& url) {
    if (!is_openable_url(url)) return false;
    // 'noopener' makes window.open answer null even when the tab opened: only a throw is a failure.
    return kelbix_open_tab(url.c_str()) != 0;
}

std::string WebOsServices::os_name() const { return "Web"; }

LocalDateTime WebOsServices::local_date_time() const { return local_date_time_now(); }

std::int64_t WebOsServices::unix_time() const { return static_cast<std::int64_t>(std::time(nullptr)); }

std::uint32_t WebOsServices::random_u32() { return static_cast<std::uint32_t>(entropy_()); }

}  // namespace engine
