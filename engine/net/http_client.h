#pragma once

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

    virtual void set_timeout(double seconds) = 0;
    // 0 when the request started; otherwise an error number, and `done` is never called.
    virtual int start(const HttpRequest& request, HttpCompletion done) = 0;
    // Calls the completions of the requests that finished since the last call.
    virtual void deliver() = 0;
    // Requests started and not yet delivered.
    virtual int in_flight() const = 0;
};

}  // namespace engine
