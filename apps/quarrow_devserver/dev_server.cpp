/*
 * Builds the server's parts, ties them to an HTTP listener and sends each request to the API, the
 * store pages or the web files. start creates everything and must succeed before run_in_background
 * has any effect; stop ends the listener and then checkpoints the database. Requests arrive
 * through route, which chooses by path and passes API calls on through route_api.
 */
#include "apps/quarrow_devserver/dev_server.h"

#include "apps/quarrow_devserver/api_routes.h"
#include "apps/quarrow_devserver/credentials.h"
#include "apps/quarrow_devserver/http_listener.h"
#include "apps/quarrow_devserver/http_request.h"
#include "apps/quarrow_devserver/storage.h"
#include "apps/quarrow_devserver/store_pages.h"
#include "apps/quarrow_devserver/web_files.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace quarrow {

namespace {

// Room for the largest save plus the rest of its request.
constexpr std::size_t MAX_REQUEST_BODY = ApiRoutes::MAX_SAVE_BYTES + 64 * 1024;

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// File descriptors kept back from connections: the database, its log, pack files being read, the
// listener's own.
constexpr std::size_t DESCRIPTOR_HEADROOM = 64;

// As many connections as the process may open descriptors for, less the headroom; past that an
// accept would fail and leave a client waiting in the backlog.
std::size_t connection_room() {
  rlimit limit{};
  // SIZE_MAX stands for no limit, so the std::min in start falls back to the configured maximum.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const auto soft = static_cast<std::size_t>(limit.rlim_cur);
  // A limit of 256 leaves 192 connections. At 128 or below half is used, so 100 gives 50, because
  // subtracting the full headroom would leave few or none.
  return soft > DESCRIPTOR_HEADROOM * 2 ? soft - DESCRIPTOR_HEADROOM : soft / 2;
}

// Texts for requests the listener turns down itself; start wraps them with ApiRoutes::error, so
// these answers have the API's JSON form too.
std::string status_message(int status) {
  switch (status) {
    case 400: return "Bad request";
    case 404: return "Unknown route";
    case 408: return "Request timed out";
    case 411: return "Request body needs a Content-Length";
    case 413: return "Request body too large";
    case 417: return "Expectation not supported";
    case 431: return "Request header too large";
    case 503: return "Too many connections";
    case 505: return "HTTP version not supported";
    default: return status >= 500 ? "Server error" : "Request failed";
  }
}

}  // namespace

DevServer::DevServer(ServerConfig config) : config_(std::move(config)) {}

DevServer::~DevServer() { stop(); }

// Works on a local listener and stores it in http_ only at the very end. A failed start therefore
// leaves http_ empty, and start may be called again.
bool DevServer::start(std::string& error) {
  if (http_) {
    error = "already started";
    return false;
  }
  credentials_ = std::make_unique<Credentials>(config_.fast_hash);
  if (!credentials_->ready()) {
    error = "libsodium could not start";
    return false;
  }
  ListenerLimits limits;
  limits.request_timeout = std::chrono::milliseconds(config_.request_timeout_ms);
  limits.idle_timeout = std::chrono::milliseconds(config_.idle_timeout_ms);
  limits.max_connections = std::min(config_.max_connections, connection_room());
  limits.max_client_connections = config_.max_client_connections;
  limits.max_body_bytes = MAX_REQUEST_BODY;
  limits.workers = config_.workers;
  // The handler captures this and reaches api_ and pages_ through route, so both must be set
  // before the listener serves requests, and this object must stay where it is.
  auto http = std::make_unique<HttpListener>(
      limits, [this](const HttpRequest& request) { return route(request); },
      [](int status) { return ApiRoutes::error(status, status_message(status)); });
  // A bad certificate or a taken port is told at once, before the database is opened (and locked
  // against any other server on the same folder).
  if (config_.uses_tls() && !http->use_tls(config_.tls_cert, config_.tls_key, error)) return false;
  if (!http->bind(config_.host, config_.port, error)) return false;
  storage_ = Storage::open(config_.data_dir, config_.token_lifetime_seconds, error);
  if (!storage_) return false;
  catalog_ = PackCatalog::load(config_.resolved_packs_dir());
  // Takes references to the storage, catalogue and credentials members, so those have to be filled
  // first.
  api_ = std::make_unique<ApiRoutes>(*storage_, catalog_, *credentials_, config_);
  pages_ = std::make_unique<StorePages>(*storage_, catalog_);
  if (!config_.web_dir.empty()) web_ = std::make_unique<WebFiles>(config_.web_dir, "/play");
  // Read back from the listener, as origin() needs the port really bound.
  port_ = http->port();
  http_ = std::move(http);
  return true;
}

void DevServer::run_in_background() {
  if (!http_ || running_) return;
  http_->run_in_background();
  running_ = true;
}

// The listener stops first, so the checkpoint comes after request handling has been told to end.
// Works after a failed start and when called twice, as both pointers are tested; the destructor
// relies on this.
void DevServer::stop() {
  if (http_) http_->stop();
  running_ = false;
  if (storage_) storage_->checkpoint();
}

std::string DevServer::origin() const {
  const std::string host = config_.host.find(':') != std::string::npos ? "[" + config_.host + "]" : config_.host;
  return std::string(config_.uses_tls() ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

std::string DevServer::public_origin() const {
  return config_.public_origin.empty() ? origin() : config_.public_origin;
}

HttpAnswer DevServer::route(const HttpRequest& request) const {
  const std::string api = API_BASE;
  const std::string& path = request.path;
  // Must precede the prefix test below, which this path would also match and which would take
  // "/index.php" for the route.
  if (path == api + "/index.php") {
    const auto it = request.params.find("route");
    if (it == request.params.end()) return ApiRoutes::error(404, "Unknown route");
    return route_api(request, it->second, true);
  }
  if (starts_with(path, api + "/") && !config_.query_routes_only) {
    return route_api(request, path.substr(api.size()), false);
  }
  // Catches the remaining API paths, including clean URLs when only query routes are on, so that
  // they get a JSON 404 and not the HTML page.
  if (starts_with(path, api)) return ApiRoutes::error(404, "Unknown route");

  const bool get = request.method == "GET" || request.method == "HEAD";
  if ((path == "/quarrow/" || path == "/quarrow") && get) return pages_->store();
  const std::string checkout = "/quarrow/checkout/";
  if (starts_with(path, checkout)) {
    const std::string rest = path.substr(checkout.size());
    const std::string pay = "/pay";
    if (get && rest.find('/') == std::string::npos) return pages_->checkout(rest);
    // The length test demands a non-empty id before "/pay": "abc/pay" pays checkout "abc", while
    // "/pay" alone falls through to not_found.
    if (request.method == "POST" && rest.size() > pay.size() && rest.compare(rest.size() - pay.size(), pay.size(), pay) == 0) {
      return pages_->pay(rest.substr(0, rest.size() - pay.size()));
    }
  }
  if (web_ && get && web_->serves(path)) return web_->answer(path);
  return pages_->not_found();
}

HttpAnswer DevServer::route_api(const HttpRequest& request, const std::string& route, bool query_route) const {
  ApiRequest call;
  call.method = request.method;
  call.route = route;
  for (const auto& [key, value] : request.params) {
    // The key is dropped only when it carried the route; in a clean URL a parameter named "route"
    // is passed on like the others.
    if (!(query_route && key == "route")) call.query.emplace(key, value);
  }
  call.body = request.body;
  call.authorization = request.header("authorization");
  // Never the Host header: a link built from it would point wherever the caller says.
  call.origin = public_origin();
  return api_->handle(call);
}

}  // namespace quarrow
