#pragma once

#include "apps/quarrow_devserver/http_answer.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class Credentials;
class PackCatalog;
class Storage;
struct PackInfo;
struct ServerConfig;
struct UserRecord;

// One API call, whichever URL form carried it.
struct ApiRequest {
  std::string method;  // "GET", "POST", ...
  std::string route;  // such as "/me/library", without the API base and without the query
  std::multimap<std::string, std::string> query;  // decoded query keys, the query-route key removed
  std::string body;
  std::string authorization;  // the Authorization header as sent
  std::string origin;  // the service's public origin, for links to the store pages
};

// The JSON API under /quarrow/api/v1. Every answer is {"ok":true,...} or {"ok":false,"error":"..."}
// except a pack archive.
class ApiRoutes {
 public:
  // Takes the known apps and the save quota from `config`.
  ApiRoutes(Storage& storage, const PackCatalog& catalog, const Credentials& credentials, const ServerConfig& config);

  HttpAnswer handle(const ApiRequest& request) const;

  static HttpAnswer error(int status, const std::string& message);
  // Whether a user of that birthdate may have the pack. A pack with an age limit needs a known age:
  // without a birthdate only packs for all ages are allowed.
  static bool age_allowed(const std::string& birthdate, const PackInfo& pack);

  static constexpr std::size_t MAX_SAVE_BYTES = 1024 * 1024;

 private:
  struct Caller;
  using Handler = HttpAnswer (ApiRoutes::*)(const ApiRequest&, const Caller*) const;
  enum class Auth { none, optional, required };
  struct Route {
    const char* method;
    const char* path;
    Handler handler;
    Auth auth;
  };
  static const Route ROUTES[];

  HttpAnswer health(const ApiRequest& request, const Caller* caller) const;
  HttpAnswer register_user(const ApiRequest& request, const Caller* caller) const;
  HttpAnswer login(const ApiRequest& request, const Caller* caller) const;
  HttpAnswer logout(const ApiRequest& request, const Caller* caller) const;
  HttpAnswer library(const ApiRequest& request, const Caller* caller) const;
  HttpAnswer packs(const ApiRequest& request, const Caller* caller) const;
  HttpAnswer purchase(const ApiRequest& request, const Caller* caller) const;
  HttpAnswer download(const ApiRequest& request, const Caller* caller) const;
  HttpAnswer get_save(const ApiRequest& request, const Caller* caller) const;
  HttpAnswer put_save(const ApiRequest& request, const Caller* caller) const;

  // A new session for the user: the sign-in answer with its token.
  HttpAnswer signed_in(const UserRecord& user, const std::string& device_id, const std::string& device_name) const;

  Storage& storage_;
  const PackCatalog& catalog_;
  const Credentials& credentials_;
  std::vector<std::string> app_slugs_;
  std::size_t save_quota_bytes_;
};

}  // namespace quarrow
