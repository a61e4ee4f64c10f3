#include "apps/quarrow_devserver/dev_server.h"

#include "apps/quarrow_devserver/api_routes.h"
#include "apps/quarrow_devserver/credentials.h"
#include "apps/quarrow_devserver/storage.h"
#include "apps/quarrow_devserver/store_pages.h"
#include "apps/quarrow_devserver/web_files.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace quarrow {

namespace {

// Room for the largest save plus the rest of its request.
constexpr std::size_t MAX_REQUEST_BODY = ApiRoutes::MAX_SAVE_BYTES + 64 * 1024;

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string status_message(int status) {
  switch (status) {
    case 400: return "Bad request";
    case 404: return "Unknown route";
    case 413: return "Request body too large";
    case 414: return "Request URI too long";
    case 416: return "Range not satisfiable";
    default: return status >= 500 ? "Server error" : "Request failed";
  }
}

void send(const HttpAnswer& answer, httplib::Response& response) {
  response.status = answer.status;
  for (const auto& [key, value] : answer.headers) response.set_header(key, value);
  response.set_content(answer.body, answer.content_type);
}

bool is_host_text(const std::string& host) {
  return !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':' || c == '[' || c == ']';
  });
}

}  // namespace

DevServer::DevServer(ServerConfig config) : config_(std::move(config)) {}

DevServer::~DevServer() { stop(); }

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
  storage_ = Storage::open(config_.data_dir, error);
  if (!storage_) return false;
  catalog_ = PackCatalog::load(config_.resolved_packs_dir());
  api_ = std::make_unique<ApiRoutes>(*storage_, catalog_, *credentials_);
  pages_ = std::make_unique<StorePages>(*storage_, catalog_);
  if (!config_.web_dir.empty()) web_ = std::make_unique<WebFiles>(config_.web_dir, "/play");

  std::unique_ptr<httplib::Server> http;
  if (config_.uses_tls()) {
    http = std::make_unique<httplib::SSLServer>(config_.tls_cert.c_str(), config_.tls_key.c_str());
  } else {
    http = std::make_unique<httplib::Server>();
  }
  if (!http->is_valid()) {
    error = "cannot use the TLS certificate or key";
    return false;
  }
  http->set_payload_max_length(MAX_REQUEST_BODY);
  const httplib::Server::Handler handler = [this](const httplib::Request& request, httplib::Response& response) {
    send(route(request), response);
  };
  http->Get(".*", handler).Post(".*", handler).Put(".*", handler).Patch(".*", handler).Delete(".*", handler);
  // Failures the library answers itself (body too large, bad request line) get the JSON envelope
  // too; answers that already carry a body are left alone.
  http->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) send(ApiRoutes::error(response.status, status_message(response.status)), response);
  });
  http->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
    send(ApiRoutes::error(500, "Server error"), response);
  });

  if (config_.port == 0) {
    port_ = http->bind_to_any_port(config_.host);
  } else {
    port_ = http->bind_to_port(config_.host, config_.port) ? config_.port : -1;
  }
  if (port_ < 0) {
    port_ = 0;
    error = "cannot listen on " + config_.host + ":" + std::to_string(config_.port);
    return false;
  }
  http_ = std::move(http);
  return true;
}

void DevServer::run_in_background() {
  if (!http_ || thread_.joinable()) return;
  finished_ = false;
  thread_ = std::thread([this] {
    http_->listen_after_bind();
    finished_ = true;
  });
  // stop() before the accept loop runs would be lost, so wait for it.
  while (!http_->is_running() && !finished_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void DevServer::stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string DevServer::origin() const {
  const std::string host = config_.host.find(':') != std::string::npos ? "[" + config_.host + "]" : config_.host;
  return std::string(config_.uses_tls() ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

std::string DevServer::request_origin(const httplib::Request& request) const {
  const std::string host = request.get_header_value("Host");
  if (!is_host_text(host)) return origin();
  return std::string(config_.uses_tls() ? "https://" : "http://") + host;
}

HttpAnswer DevServer::route(const httplib::Request& request) const {
  const std::string api = API_BASE;
  const std::string& path = request.path;
  if (path == api + "/index.php") {
    const auto it = request.params.find("route");
    if (it == request.params.end()) return ApiRoutes::error(404, "Unknown route");
    return route_api(request, it->second, true);
  }
  if (starts_with(path, api + "/") && !config_.query_routes_only) {
    return route_api(request, path.substr(api.size()), false);
  }
  if (starts_with(path, api)) return ApiRoutes::error(404, "Unknown route");

  const bool get = request.method == "GET" || request.method == "HEAD";
  if ((path == "/quarrow/" || path == "/quarrow") && get) return pages_->store();
  const std::string checkout = "/quarrow/checkout/";
  if (starts_with(path, checkout)) {
    const std::string rest = path.substr(checkout.size());
    const std::string pay = "/pay";
    if (get && rest.find('/') == std::string::npos) return pages_->checkout(rest);
    if (request.method == "POST" && rest.size() > pay.size() && rest.compare(rest.size() - pay.size(), pay.size(), pay) == 0) {
      return pages_->pay(rest.substr(0, rest.size() - pay.size()));
    }
  }
  if (web_ && get && web_->serves(path)) return web_->answer(path);
  return pages_->not_found();
}

HttpAnswer DevServer::route_api(const httplib::Request& request, const std::string& route, bool query_route) const {
  ApiRequest call;
  call.method = request.method;
  call.route = route;
  for (const auto& [key, value] : request.params) {
    if (!(query_route && key == "route")) call.query.emplace(key, value);
  }
  call.body = request.body;
  call.authorization = request.get_header_value("Authorization");
  call.origin = request_origin(request);
  return api_->handle(call);
}

}  // namespace quarrow
