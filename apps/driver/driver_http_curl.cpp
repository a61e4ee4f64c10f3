/*
 * Builds the curl client for driver runs, handing on just the CA file from the options.
 */
#include "apps/driver/driver.h"
#include "engine/net/curl_http_client.h"

namespace kelbix {

std::unique_ptr<engine::HttpClient> make_driver_http_client(const DriverOptions& options) {
    engine::CurlHttpClient::Options http;
    http.ca_file = options.ca_file;
    return std::make_unique<engine::CurlHttpClient>(http);
}

}  // namespace kelbix
