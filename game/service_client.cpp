// The request channel to the account service: set-up, URLs and headers, one request at a time,
// the one-way move to query routes, and what each answer becomes.
#include "engine/app/deferred_calls.h"
#include "engine/io/json_nesting.h"
#include "engine/net/service_origin.h"
#include "engine/ui/utf8.h"
#include "game/main.h"
#include "game/service_text.h"

namespace kelbix {

namespace {

using nlohmann::ordered_json;

constexpr double QW_HTTP_TIMEOUT_SECONDS = 30.0;

// Any success code counts, not just 200: a 204 passes and a 304 does not.
bool is_2xx(int status_code) { return status_code >= 200 && status_code <= 299; }

}  // namespace

// The account is loaded first, because the stored token decides which opening request is scheduled
// and the stored route mode decides how its URL is built. qw_http stays unset when the origin is
// refused or the platform has no HTTP, and _qw_request tests for that.
void Main::_qw_setup() {
    _load_qw_account();
    qw_device_id = _qw_get_or_create_device_id();

    // An origin the engine refuses (a plain-HTTP network host would carry the token in the clear)
    // leaves the client without HTTP, exactly like a platform without one: nothing is scheduled,
    // the status stays "Offline/local mode", and every request the player asks for later shows
    // "Quarrow client is not ready.". The bases keep the origin as given, for the diagnostics.
    const std::string origin = engine::normalize_service_origin(platform_.service_origin);
    const std::string base = origin.empty() ? platform_.service_origin : origin;
    QW_API_BASE = base + "/quarrow/api/v1";
    QW_STORE_BASE = base + "/quarrow/";
    if (origin.empty() || !platform_.http) return;

    qw_http = platform_.http;
    qw_http->set_timeout(QW_HTTP_TIMEOUT_SECONDS);
    if (!platform_.deferred) return;
    // Sampled now and captured by value, so the choice between library sync and health check
    // reflects the stored account, not what happens before the deferred call runs.
    const bool signed_in = !qw_token.empty();
    // The call may run after this object is gone. The weak pointer expires with qw_alive, so it is
    // tested before anything is reached through this.
    platform_.deferred->call_deferred([this, alive = std::weak_ptr<const void>(qw_alive), signed_in] {
        if (alive.expired()) return;
        if (signed_in)
            _qw_sync_library();
        else
            _qw_check_health();
    });
}

// Content-Type is added for requests that carry a body, and the Authorization line is left out
// while signed out.
std::vector<std::string> Main::_qw_headers(bool json_body) const {
    std::vector<std::string> headers = {"Accept: application/json",
                                        format_text("User-Agent: QuarrowOmbrel/%s", QW_APP_SLUG)};
    if (json_body) headers.emplace_back("Content-Type: application/json");
    if (!qw_token.empty()) headers.push_back("Authorization: Bearer " + qw_token);
    return headers;
}

std::string Main::_qw_route_mode_label() const { return qw_use_query_routes ? "index.php fallback" : "clean URL"; }

// Clean mode appends the route to the base. In query mode "/packs?page=2" is split at the "?": the
// path "/packs" is encoded into the route parameter and "page=2" follows after an "&". The query
// part is passed on as it is, so callers must have encoded it already. A route without a leading
// slash gets one.
std::string Main::_qw_build_url(const std::string& route) const {
    const std::string path_and_query = !route.empty() && route.front() == '/' ? route : "/" + route;
    if (!qw_use_query_routes) return QW_API_BASE + path_and_query;
    const std::size_t mark = path_and_query.find('?');
    const std::string path = path_and_query.substr(0, mark);
    const std::string query = mark == std::string::npos ? std::string() : path_and_query.substr(mark + 1);
    std::string url = QW_API_BASE + "/index.php?route=" + percent_encode(path);
    if (!query.empty()) url += "&" + query;
    return url;
}

// The switch has no default, so a compiler with switch warnings on can point out an enumerator
// without a text. A value outside the list falls through to the numbered message.
std::string Main::_qw_result_to_text(engine::HttpResult result) {
    using R = engine::HttpResult;
    switch (result) {
        case R::Success: return "Success";
        case R::ChunkedBodySizeMismatch: return "Download size mismatch";
        case R::CantConnect: return "Cannot connect to server";
        case R::CantResolve: return "DNS lookup failed";
        case R::ConnectionError: return "Connection error";
        case R::TlsHandshakeError: return "SSL/TLS handshake failed";
        case R::NoResponse: return "No response from server";
        case R::BodySizeLimitExceeded: return "Response too large";
        case R::BodyDecompressFailed: return "Response decompression failed";
        case R::RequestFailed: return "Request failed";
        case R::DownloadFileCantOpen: return "Cannot open download file";
        case R::DownloadFileWriteError: return "Cannot write download file";
        case R::RedirectLimitReached: return "Too many redirects";
        case R::Timeout: return "Request timed out";
    }
    return format_text("Network error %d", static_cast<int>(result));
}

// Token values are blanked before the text is shortened, as a token cut in half might no longer be
// recognised. Invalid UTF-8 is repaired before characters are counted. The three dots come on top
// of max_chars, so a limit of 100 can give 103 characters.
std::string Main::_qw_excerpt(const std::string& text, std::size_t max_chars) {
    std::string clean = utf8_sanitized(blank_token_values(text));
    for (char& c : clean)
        if (c == '\n' || c == '\r') c = ' ';
    clean = trim_whitespace(clean);
    if (engine::utf8_length(clean) <= max_chars) return clean;
    return utf8_prefix(clean, max_chars) + "...";
}

// Decides whether an answer looks like a server that does not know clean URLs. Besides 404 and
// 405, that is a success code whose body is empty or does not start with "{", such as a web page
// sent with 200. Once query routes are in use the result is false, so a request is not repeated
// endlessly.
bool Main::_qw_should_retry_with_query_route(int status_code, const std::string& body_text) const {
    if (qw_use_query_routes) return false;
    if (status_code == 404 || status_code == 405) return true;
    // An archive is no JSON: only the two codes above say the route was not understood.
    if (is_2xx(status_code) && qw_answered_request != "download_pack") {
        const std::string body = trim_whitespace(body_text);
        return body.empty() || body.front() != '{';
    }
    return false;
}

// Switches to query routes and sends the answered request again with the same method, payload, tag
// and pack. The mode is saved first, so later starts use it straight away. A false result means
// nothing was sent and the caller must deal with the answer itself.
bool Main::_qw_retry_last_request_with_query_route(const std::string& reason) {
    if (qw_last_route.empty() || qw_use_query_routes) return false;
    qw_use_query_routes = true;
    _save_qw_account();
    qw_last_status = reason + ". Retrying with index.php route mode.";
    _show_message(qw_last_status, 2.0);
    // Copies: sending rewrites the fields these come from.
    const std::string route = qw_last_route;
    const ordered_json payload = qw_last_payload;
    const std::string tag = qw_answered_request;
    const std::string slug = qw_answered_pack_slug;
    _qw_request(route, qw_last_method, payload, tag, slug);
    return true;
}

void Main::_qw_check_health() {
    // Gives way quietly to a running request; _qw_request would show the player a message instead.
    if (!qw_pending_request.empty()) return;
    qw_last_status = "Checking Quarrow server...";
    _qw_request("/health", engine::HttpMethod::Get, ordered_json::object(), "health");
}

// Allows one request at a time: a second is refused with a message, not queued. The tag says which
// handler gets the answer, and the qw_last_ fields keep what a resend in query mode needs.
void Main::_qw_request(const std::string& route, engine::HttpMethod method, const ordered_json& payload,
                       const std::string& tag, const std::string& pack_slug) {
    if (!qw_http) {
        _show_message("Quarrow client is not ready.", 1.6);
        return;
    }
    if (!qw_pending_request.empty()) {
        _show_message("Server request already running: " + qw_pending_request, 1.4);
        return;
    }
    engine::HttpRequest request;
    request.method = method;
    const bool has_body = method == engine::HttpMethod::Post || method == engine::HttpMethod::Put;
    request.headers = _qw_headers(has_body);
    // Post and Put carry a JSON object even when there is nothing to send, so a null or empty
    // payload becomes "{}". Other methods go without a body.
    if (has_body) request.body = payload.is_null() || payload.empty() ? "{}" : json_compact(payload);

    // Recorded before start() is called, so the completion handler finds the tag and pack that
    // belong to its answer.
    qw_pending_request = tag;
    qw_pending_pack_slug = pack_slug;
    qw_last_route = route;
    qw_last_method = method;
    qw_last_payload = payload;
    qw_last_url = _qw_build_url(route);
    qw_last_status = "Connecting: " + tag;
    request.url = qw_last_url;

    // As with the deferred call in _qw_setup, the answer is dropped if this object no longer
    // exists.
    const int error = qw_http->start(request, [this, alive = std::weak_ptr<const void>(qw_alive)](
                                                  const engine::HttpResponse& r) {
        if (!alive.expired()) _on_qw_request_completed(r.result, r.status_code, r.headers, r.body);
    });
    if (error != 0) {
        // No answer is awaited after a failed start, so the pending tag is cleared; left set, it
        // would block all later requests.
        qw_pending_request.clear();
        qw_pending_pack_slug.clear();
        qw_last_status = format_text("Request failed to start: %d", error);
        _show_message(qw_last_status, 2.0);
    }
}

void Main::_on_qw_request_completed(engine::HttpResult result, int status_code, const std::vector<std::string>&,
                                    const std::vector<std::uint8_t>& body) {
    // Idle from here on: every handler below may send the next request.
    qw_answered_request = qw_pending_request;
    qw_answered_pack_slug = qw_pending_pack_slug;
    qw_pending_request.clear();
    qw_pending_pack_slug.clear();
    qw_last_http_code = status_code;
    _qw_route_answer(result, status_code, body);
    // Several good answers set no status of their own, and a download's ends in an unpack: once
    // nothing is in flight, the status must not go on saying a request is under way.
    if (qw_pending_request.empty() && qw_last_status.rfind("Connecting: ", 0) == 0)
        qw_last_status = format_text("Connected to Quarrow (%s)", _qw_route_mode_label().c_str());
}

// Tests run from the outside in: transport failure, unknown route, archive download, nesting, JSON
// shape, authentication, reported error, and then the handler for the tag. Paths that end here
// call _qw_start_next_pack_download, so one failed request does not stall the queue. The two
// resend paths skip it, as the repeated request is to continue in its place.
void Main::_qw_route_answer(engine::HttpResult result, int status_code, const std::vector<std::uint8_t>& body) {
    // Copied because a handler may send another request, whose completion rewrites both fields.
    const std::string tag = qw_answered_request;
    const std::string slug = qw_answered_pack_slug;
    const std::string text = utf8_from_bytes(body);
    // Taken before any test, so the excerpt describes the latest answer even when it is refused.
    qw_last_response_excerpt = _qw_excerpt(text);

    if (result != engine::HttpResult::Success) {
        const std::string what = _qw_result_to_text(result);
        qw_last_status = format_text("%s. URL: %s", what.c_str(), qw_last_url.c_str());
        _show_message(what, 2.0);
        _qw_start_next_pack_download();
        return;
    }
    if (_qw_should_retry_with_query_route(status_code, text) &&
        _qw_retry_last_request_with_query_route(format_text("API route returned HTTP %d", status_code)))
        return;
    // Handled before the JSON steps, since a good answer here is an archive. The raw bytes are
    // passed on, not the converted text.
    if (tag == "download_pack") {
        if (is_2xx(status_code)) {
            _qw_install_pack_zip(slug, body);
        } else {
            qw_last_status = format_text("Pack download failed: HTTP %d \u2014 %s", status_code,
                                         qw_last_response_excerpt.c_str());
            _show_message(format_text("Pack download failed: HTTP %d", status_code), 2.0);
        }
        _qw_start_next_pack_download();
        return;
    }

    // Freeing, comparing and dumping a parsed value recurse once per level: a deeper answer is
    // refused unread, before it can end the game on its stack.
    if (!engine::json_nesting_within(text)) {
        qw_last_status = format_text("Bad server response: HTTP %d \u2014 nested deeper than %d levels", status_code,
                                     static_cast<int>(engine::JSON_MAX_DEPTH));
        _show_message("Bad server response: nested too deeply.", 2.0);
        _qw_start_next_pack_download();
        return;
    }
    const ordered_json answer = ordered_json::parse(text, nullptr, false);
    if (!answer.is_object()) {
        // Catches what the first route test lets through, such as an HTTP 500 with an HTML page,
        // or a 200 whose body starts with "{" but does not parse.
        if (!qw_use_query_routes && _qw_retry_last_request_with_query_route("Server returned non-JSON")) return;
        qw_last_status = format_text("Bad server response: HTTP %d \u2014 %s", status_code,
                                     qw_last_response_excerpt.c_str());
        _show_message("Bad server response. Open Account for details.", 2.0);
        _qw_start_next_pack_download();
        return;
    }
    if (status_code == 401 || status_code == 403) {
        qw_last_status = format_text("HTTP %d: %s", status_code,
                                     json_member_text(answer, "error", "Authentication required").c_str());
        // A 401 ends the local sign-in, while a 403 refuses this request and keeps the account. If
        // a token was held, _clear_qw_account sets its own status, and that is what the message
        // shows.
        if (status_code == 401) _clear_qw_account();
        _show_message(qw_last_status, 2.3);
        _qw_start_next_pack_download();
        return;
    }
    // The contains test must come first, because reading a missing key from a const JSON object is
    // undefined.
    const bool has_error = answer.contains("error") && !answer["error"].is_null();
    // With HTTP 200, an answer with "ok" false and an error text is refused, while one with "ok"
    // true or a null error goes on to its handler. From 400 up the code alone is enough.
    if (status_code >= 400 || (!json_member_flag(answer, "ok", false) && has_error)) {
        qw_last_status =
            format_text("HTTP %d: %s", status_code, json_member_text(answer, "error", "Server error").c_str());
        _show_message(qw_last_status, 2.3);
        _qw_start_next_pack_download();
        return;
    }

    // The tags are the strings given to _qw_request, so a new request needs a branch here; an
    // answer with an unlisted tag is dropped without a message.
    if (tag == "health") {
        qw_last_status = format_text("Connected to Quarrow (%s)", _qw_route_mode_label().c_str());
        _show_message("Quarrow connected.", 1.2);
    } else if (tag == "login" || tag == "register") {
        _qw_handle_login_response(answer);
    } else if (tag == "logout") {
        _clear_qw_account();
        _show_message("Logged out.", 1.4);
    } else if (tag == "library") {
        _qw_apply_library(answer);
    } else if (tag == "packs") {
        _qw_apply_pack_catalog(answer);
    } else if (tag == "purchase_pack") {
        _qw_handle_purchase_response(answer, slug);
    } else if (tag == "save_get") {
        _qw_apply_cloud_save(answer);
    } else if (tag == "save_post") {
        qw_last_status = "Cloud save updated";
        _show_message(qw_last_status, 1.2);
    }
    _qw_start_next_pack_download();
}

}  // namespace kelbix
