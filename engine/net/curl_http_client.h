#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/net/http_client.h"

namespace engine {

// The HTTP client on libcurl. Transfers run on one worker thread of its own; start() only
// queues the request, so the main thread never waits on the network. Finished transfers wait
// in a queue until deliver() hands them to their completions on the calling thread.
// Certificates are always verified. Redirects are followed only within the origin (scheme, host
// and port) of the request; any other ends the request as RequestFailed before it is followed.
class CurlHttpClient : public HttpClient {
public:
    struct Options {
        double timeout_seconds = DEFAULT_TIMEOUT_SECONDS;  // whole transfer; 0 or less means none
        // An upper bound on every time-out, set_timeout()'s included; 0 or less means none. Lets a
        // test shorten what the game asks for.
        double max_timeout_seconds = 0.0;
        std::size_t max_body_bytes = DEFAULT_MAX_BODY_BYTES;
        int max_redirects = 5;
        // A CA bundle that replaces the system's (tests trust their own certificate with it).
        std::string ca_file;
    };

    CurlHttpClient();
    explicit CurlHttpClient(Options options);
    // Stops the worker: transfers still running are dropped and their completions never called.
    ~CurlHttpClient() override;

    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    // Applies to requests started afterwards, within max_timeout_seconds.
    void set_timeout(double seconds) override;
    int start(const HttpRequest& request, HttpCompletion done) override;
    void deliver() override;
    int in_flight() const override;

private:
    struct Worker;

    Options options_;
    std::unique_ptr<Worker> worker_;
    // Completions stay on the main thread; the worker only sees the request's number.
    std::unordered_map<std::uint64_t, HttpCompletion> completions_;
    std::uint64_t next_id_ = 1;
};

}  // namespace engine
