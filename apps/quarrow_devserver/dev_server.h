#pragma once

#include "apps/quarrow_devserver/http_answer.h"
#include "apps/quarrow_devserver/pack_catalog.h"
#include "apps/quarrow_devserver/server_config.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

namespace quarrow {

class ApiRoutes;
class Credentials;
class Storage;
class StorePages;
class WebFiles;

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
  // Serves on a thread of its own; returns once connections are accepted.
  void run_in_background();
  void stop();

  int port() const { return port_; }
  // Where this server is reached, such as "http://127.0.0.1:8787".
  std::string origin() const;

  static constexpr const char* API_BASE = "/quarrow/api/v1";

 private:
  HttpAnswer route(const httplib::Request& request) const;
  HttpAnswer route_api(const httplib::Request& request, const std::string& route, bool query_route) const;
  std::string request_origin(const httplib::Request& request) const;

  ServerConfig config_;
  std::unique_ptr<Credentials> credentials_;
  std::unique_ptr<Storage> storage_;
  PackCatalog catalog_;
  std::unique_ptr<ApiRoutes> api_;
  std::unique_ptr<StorePages> pages_;
  std::unique_ptr<WebFiles> web_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  std::atomic<bool> finished_{false};
  int port_ = 0;
};

}  // namespace quarrow
