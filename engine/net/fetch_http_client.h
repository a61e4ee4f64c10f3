#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/net/http_client.h"

namespace engine {

// The HTTP client on the browser's fetch. start() hands the request to the page and returns at
// once; the page's answer is queued when it arrives and handed to its completion by deliver(),
// in the frame, like the curl client's. Same time-out, body limit and results as the curl client:
// a time-out ends as Timeout, a body over the limit as BodySizeLimitExceeded with no body.
// The browser cannot tell a refused connection from a failed name lookup or TLS handshake: all
// of them end as CantConnect. Redirects are followed only within the request's origin (scheme,
// host and port); one that leaves it ends as RequestFailed before it is followed. A browser does
// not show a script where a redirect leads, so there every redirect ends so.
class FetchHttpClient : public HttpClient {
public:
    struct Options {
        double timeout_seconds = DEFAULT_TIMEOUT_SECONDS;  // whole transfer; 0 or less means none
        std::size_t max_body_bytes = DEFAULT_MAX_BODY_BYTES;
        int max_redirects = 5;
    };

    FetchHttpClient();
    explicit FetchHttpClient(Options options);
    // Requests still running are aborted and their completions never called.
    ~FetchHttpClient() override;

    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    void set_timeout(double seconds) override;
    int start(const HttpRequest& request, HttpCompletion done) override;
    void deliver() override;
    int in_flight() const override;

    // The page's answer to request `id`; called from the page's script only.
    void finished(std::uint64_t id, HttpResponse response);

private:
    Options options_;
    std::unordered_map<std::uint64_t, HttpCompletion> completions_;
    std::vector<std::pair<std::uint64_t, HttpResponse>> finished_;
    std::uint64_t next_id_ = 1;
};

}  // namespace engine
