#pragma once

#include "apps/quarrow_devserver/http_answer.h"
#include "apps/quarrow_devserver/pack_catalog.h"
#include "apps/quarrow_devserver/server_config.h"

#include <memory>
#include <string>

namespace quarrow {

class ApiRoutes;
class Credentials;
class HttpListener;
class Storage;
class StorePages;
class WebFiles;
struct HttpRequest;

// The whole service on one address: the JSON API (clean URLs and index.php query routes) and the
// store pages, over HTTP or HTTPS.
class DevServer {
 public:
  explicit DevServer(ServerConfig config);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Opens the database, reads the catalogue and binds the port. False with a reason in `error`.
  bool start(std::string& error);
  // Serves on threads of its own; returns once connections are accepted.
  void run_in_background();
  void stop();

  int port() const { return port_; }
  // Where this server listens, such as "http://127.0.0.1:8787".
  std::string origin() const;
  // Where the links it hands out point: the configured public origin, else origin().
  std::string public_origin() const;

  static constexpr const char* API_BASE = "/quarrow/api/v1";

 private:
  HttpAnswer route(const HttpRequest& request) const;
  HttpAnswer route_api(const HttpRequest& request, const std::string& route, bool query_route) const;

  ServerConfig config_;
  std::unique_ptr<Credentials> credentials_;
  std::unique_ptr<Storage> storage_;
  PackCatalog catalog_;
  std::unique_ptr<ApiRoutes> api_;
  std::unique_ptr<StorePages> pages_;
  std::unique_ptr<WebFiles> web_;
  std::unique_ptr<HttpListener> http_;
  bool running_ = false;
  int port_ = 0;
};

}  // namespace quarrow
