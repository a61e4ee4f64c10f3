#include "apps/driver/driver.h"
#include "engine/net/fetch_http_client.h"

namespace kelbix {

// The page trusts what the browser trusts: a CA file has no meaning there.
std::unique_ptr<engine::HttpClient> make_driver_http_client(const DriverOptions&) {
    return std::make_unique<engine::FetchHttpClient>();
}

}  // namespace kelbix
