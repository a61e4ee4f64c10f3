#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// How a request ended before any status code is looked at. The numbers are part of what a
// player may read ("Network error 14"), so they never change.
enum class HttpResult : int {
    Success = 0,
    ChunkedBodySizeMismatch = 1,
    CantConnect = 2,
    CantResolve = 3,
    ConnectionError = 4,
    TlsHandshakeError = 5,
    NoResponse = 6,
    BodySizeLimitExceeded = 7,
    BodyDecompressFailed = 8,
    RequestFailed = 9,
    DownloadFileCantOpen = 10,
    DownloadFileWriteError = 11,
    RedirectLimitReached = 12,
    Timeout = 13,
};

enum class HttpMethod { Get, Post, Put };

struct HttpRequest {
    std::string url;
    HttpMethod method = HttpMethod::Get;
    std::vector<std::string> headers;  // "Name: value" lines
    std::string body;                  // sent for Post and Put
};

struct HttpResponse {
    HttpResult result = HttpResult::Success;
    int status_code = 0;  // 0 when no answer was received
    std::vector<std::string> headers;
    std::vector<std::uint8_t> body;
};

using HttpCompletion = std::function<void(const HttpResponse&)>;

// An asynchronous HTTP client. Requests run off the main thread; their completions are called
// only from deliver(), which the frame loop calls on the main thread once per frame.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    // What every client does unless told otherwise: a whole transfer's time-out, and the largest
    // body taken.
    static constexpr double DEFAULT_TIMEOUT_SECONDS = 30.0;
    static constexpr std::size_t DEFAULT_MAX_BODY_BYTES = std::size_t{256} * 1024 * 1024;
    // Error numbers of start(), the same for every client.
    static constexpr int START_INVALID_URL = 1;
    static constexpr int START_UNSUPPORTED_SCHEME = 2;
    static constexpr int START_UNAVAILABLE = 3;     // the client's machinery could not be set up
    static constexpr int START_INVALID_HEADER = 4;  // a header line holding a line break

    virtual void set_timeout(double seconds) = 0;
    // 0 when the request started; otherwise an error number, and `done` is never called.
    virtual int start(const HttpRequest& request, HttpCompletion done) = 0;
    // Calls the completions of the requests that finished since the last call.
    virtual void deliver() = 0;
    // Requests started and not yet delivered.
    virtual int in_flight() const = 0;
};

}  // namespace engine
