#include "engine/net/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// One request from start() until its answer is queued. The worker owns it once it is handed
// over; curl reads the body and header list in place, so both live here.
struct Transfer {
    std::uint64_t id = 0;
    EasyHandle easy;
    HeaderList header_list;
    std::string body;
    std::size_t max_body_bytes = 0;
    bool body_too_large = false;
    // Status of the response whose header lines are arriving, read off its status line.
    int header_status = 0;
    bool redirect_refused = false;
    HttpResponse response;
};

struct Finished {
    std::uint64_t id = 0;
    HttpResponse response;
};

std::string trim_spaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool starts_with_no_case(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size()) return false;
        const auto a = std::tolower(static_cast<unsigned char>(text[i]));
        const auto b = std::tolower(static_cast<unsigned char>(prefix[i]));
        if (a != b) return false;
    }
    return true;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    auto& body = transfer->response.body;
    if (bytes > transfer->max_body_bytes - body.size()) {
        // Returning short makes curl end the transfer with a write error.
        transfer->body_too_large = true;
        return 0;
    }
    const auto* first = reinterpret_cast<const std::uint8_t*>(data);
    body.insert(body.end(), first, first + bytes);
    return bytes;
}

// The status code of a line such as "HTTP/1.1 307 Temporary Redirect"; 0 when there is none.
int status_of(const std::string& status_line) {
    const std::size_t space = status_line.find(' ');
    if (space == std::string::npos || status_line.size() < space + 4) return 0;
    int code = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        const char c = status_line[i];
        if (c < '0' || c > '9') return 0;
        code = code * 10 + (c - '0');
    }
    return code;
}

struct UrlOrigin {
    std::string scheme;
    std::string host;
    std::string port;
};

// The origin of `url`, or of `relative` resolved against it when given; nullopt when either
// does not parse.
std::optional<UrlOrigin> origin_of(const std::string& url, const char* relative = nullptr) {
    UrlHandle parsed(curl_url());
    if (!parsed) return std::nullopt;
    if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    if (relative != nullptr &&
        curl_url_set(parsed.get(), CURLUPART_URL, relative, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    UrlOrigin origin;
    const std::pair<CURLUPart, std::string*> parts[] = {
        {CURLUPART_SCHEME, &origin.scheme}, {CURLUPART_HOST, &origin.host}, {CURLUPART_PORT, &origin.port}};
    for (const auto& [part, out] : parts) {
        char* value = nullptr;
        if (curl_url_get(parsed.get(), part, &value, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) != CURLUE_OK ||
            value == nullptr)
            return std::nullopt;
        *out = value;
        curl_free(value);
        for (char& c : *out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return origin;
}

// A redirect is followed only within the origin it came from: a sign-in sent to the service
// must not be sent again to another host, nor in the clear.
bool redirect_allowed(CURL* easy, const std::string& location) {
    char* current = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || current == nullptr) return false;
    const auto from = origin_of(current);
    const auto to = origin_of(current, location.c_str());
    return from && to && from->scheme == to->scheme && from->host == to->host && from->port == to->port;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        // A status line opens a new response: what a redirect or an interim answer sent before
        // is not the caller's.
        transfer->response.headers.clear();
        transfer->response.body.clear();
        transfer->header_status = status_of(line);
    } else if (!line.empty()) {
        if (transfer->header_status >= 300 && transfer->header_status <= 399 &&
            starts_with_no_case(line, "location:")) {
            const std::string target = trim_spaces(line.substr(std::strlen("location:")));
            if (!target.empty() && !redirect_allowed(transfer->easy.get(), target)) {
                // Returning short ends the transfer before curl can follow.
                transfer->redirect_refused = true;
                return 0;
            }
        }
        transfer->response.headers.push_back(std::move(line));
    }
    return bytes;
}

HttpResult result_from_curl(CURLcode code, const Transfer& transfer) {
    // A redirect out of the origin is refused like any request that cannot be made.
    if (transfer.redirect_refused) return HttpResult::RequestFailed;
    const bool body_too_large = transfer.body_too_large;
    switch (code) {
    case CURLE_OK:
        return HttpResult::Success;
    case CURLE_COULDNT_CONNECT:
        return HttpResult::CantConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpResult::CantResolve;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_QUIC_CONNECT_ERROR:
    case CURLE_PROXY:
        return HttpResult::ConnectionError;
    case CURLE_GOT_NOTHING:
        return HttpResult::NoResponse;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return HttpResult::TlsHandshakeError;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpResult::Timeout;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpResult::RedirectLimitReached;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpResult::BodySizeLimitExceeded;
    case CURLE_WRITE_ERROR:
        return body_too_large ? HttpResult::BodySizeLimitExceeded : HttpResult::RequestFailed;
    case CURLE_BAD_CONTENT_ENCODING:
        return HttpResult::BodyDecompressFailed;
    case CURLE_PARTIAL_FILE:
        return HttpResult::ChunkedBodySizeMismatch;
    default:
        return HttpResult::RequestFailed;
    }
}

// 0 when curl may be given the address; otherwise start()'s error number.
int check_url(const std::string& url) {
    if (url.empty()) return CurlHttpClient::START_INVALID_URL;
    UrlHandle parsed(curl_url());
    if (!parsed) return CurlHttpClient::START_UNAVAILABLE;
    // Any scheme parses here, so that one curl knows but we refuse is named as such.
    if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return CurlHttpClient::START_INVALID_URL;
    }
    char* scheme = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || scheme == nullptr) {
        return CurlHttpClient::START_INVALID_URL;
    }
    const std::string name(scheme);
    curl_free(scheme);
    return name == "http" || name == "https" ? 0 : CurlHttpClient::START_UNSUPPORTED_SCHEME;
}

long timeout_ms(double seconds) {
    if (!(seconds > 0.0)) return 0;  // none; NaN included
    const double ms = std::ceil(seconds * 1000.0);
    constexpr double most = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<long>(std::min(ms, most));
}

double capped_timeout(const CurlHttpClient::Options& options) {
    const double cap = options.max_timeout_seconds;
    if (!(cap > 0.0)) return options.timeout_seconds;
    // "None" is longer than any cap.
    if (!(options.timeout_seconds > 0.0)) return cap;
    return std::min(options.timeout_seconds, cap);
}

bool append_header(HeaderList& list, const std::string& line) {
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (head == nullptr) return false;
    static_cast<void>(list.release());
    list.reset(head);
    return true;
}

// Null when curl cannot make a handle or a header cannot be stored.
std::unique_ptr<Transfer> make_transfer(const HttpRequest& request, const CurlHttpClient::Options& options) {
    auto transfer = std::make_unique<Transfer>();
    transfer->easy.reset(curl_easy_init());
    if (!transfer->easy) return nullptr;
    CURL* easy = transfer->easy.get();
    transfer->max_body_bytes = options.max_body_bytes;

    bool has_expect = false;
    for (const auto& line : request.headers) {
        if (line.empty()) continue;
        has_expect = has_expect || starts_with_no_case(line, "expect:");
        if (!append_header(transfer->header_list, line)) return nullptr;
    }
    // curl would otherwise wait for a "100 Continue" before sending a large body.
    if (!has_expect && !append_header(transfer->header_list, "Expect:")) return nullptr;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Never from HTTPS down to plain HTTP, even should the origin check in on_header miss one.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     starts_with_no_case(request.url, "https:") ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->header_list.get());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(options.max_redirects, 0)));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms(capped_timeout(options)));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.ca_file.c_str());

    // A declared length over the limit ends the transfer before any of the body is read.
    constexpr auto most = static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max());
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min(options.max_body_bytes, most)));

    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());

    if (request.method == HttpMethod::Get) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        transfer->body = request.body;
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
        if (request.method == HttpMethod::Put) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
    }
    return transfer;
}

}  // namespace

// The state shared by the main thread and the worker. Only `incoming`, `finished` and
// `stopping` cross threads, always under the mutex; `active` belongs to the worker thread.
struct CurlHttpClient::Worker {
    CURLM* multi = nullptr;
    bool global_ready = false;
    std::thread thread;

    std::mutex mutex;
    bool stopping = false;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<Finished> finished;

    std::vector<std::unique_ptr<Transfer>> active;

    Worker() {
        global_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!global_ready) return;
        multi = curl_multi_init();
        if (multi == nullptr) return;
        try {
            thread = std::thread([this] { run(); });
        } catch (...) {
            // No thread: start() refuses every request.
        }
    }

    ~Worker() {
        if (thread.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                stopping = true;
            }
            curl_multi_wakeup(multi);
            thread.join();
        }
        incoming.clear();
        active.clear();
        finished.clear();
        if (multi != nullptr) curl_multi_cleanup(multi);
        if (global_ready) curl_global_cleanup();
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    bool running() const { return thread.joinable(); }

    void submit(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            incoming.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi);
    }

    std::vector<Finished> take_finished() {
        std::vector<Finished> out;
        std::lock_guard<std::mutex> lock(mutex);
        out.swap(finished);
        return out;
    }

    void finish(Transfer& transfer) {
        Finished done{transfer.id, std::move(transfer.response)};
        std::lock_guard<std::mutex> lock(mutex);
        finished.push_back(std::move(done));
    }

    void complete(CURL* easy, CURLcode code) {
        const auto it = std::find_if(active.begin(), active.end(),
                                     [easy](const auto& transfer) { return transfer->easy.get() == easy; });
        if (it == active.end()) return;
        std::unique_ptr<Transfer> transfer = std::move(*it);
        active.erase(it);
        curl_multi_remove_handle(multi, easy);

        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        HttpResponse& response = transfer->response;
        response.status_code = static_cast<int>(status);
        response.result = result_from_curl(code, *transfer);
        // Part of a body is no answer the caller could use.
        if (response.result != HttpResult::Success) response.body.clear();
        finish(*transfer);
    }

    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> taken;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) break;
                taken.swap(incoming);
            }
            for (auto& transfer : taken) {
                if (curl_multi_add_handle(multi, transfer->easy.get()) != CURLM_OK) {
                    transfer->response.result = HttpResult::RequestFailed;
                    finish(*transfer);
                    continue;
                }
                active.push_back(std::move(transfer));
            }

            int running_count = 0;
            curl_multi_perform(multi, &running_count);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE) complete(message->easy_handle, message->data.result);
            }
            // Returns early for socket activity, curl's own timers and curl_multi_wakeup.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& transfer : active) curl_multi_remove_handle(multi, transfer->easy.get());
        active.clear();
    }
};

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options)
    : options_(std::move(options)), worker_(std::make_unique<Worker>()) {}

CurlHttpClient::~CurlHttpClient() = default;

void CurlHttpClient::set_timeout(double seconds) { options_.timeout_seconds = seconds; }

int CurlHttpClient::start(const HttpRequest& request, HttpCompletion done) {
    if (!worker_->running()) return START_UNAVAILABLE;
    if (const int error = check_url(request.url); error != 0) return error;
    for (const auto& line : request.headers) {
        // A line break would let a header value smuggle in headers of its own.
        if (line.find_first_of("\r\n") != std::string::npos) return START_INVALID_HEADER;
    }
    auto transfer = make_transfer(request, options_);
    if (!transfer) return START_UNAVAILABLE;
    transfer->id = next_id_++;
    completions_.emplace(transfer->id, std::move(done));
    worker_->submit(std::move(transfer));
    return 0;
}

void CurlHttpClient::deliver() {
    for (auto& item : worker_->take_finished()) {
        const auto it = completions_.find(item.id);
        if (it == completions_.end()) continue;
        // Out of the table first: the completion may start the next request.
        HttpCompletion done = std::move(it->second);
        completions_.erase(it);
        if (done) done(item.response);
    }
}

int CurlHttpClient::in_flight() const { return static_cast<int>(completions_.size()); }

}  // namespace engine
