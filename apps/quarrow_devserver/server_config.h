#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

// How one run of the service is set up; filled from the command line or by tests.
struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 8787;  // 0 binds any free port
  std::string data_dir = "quarrow_data";
  std::string packs_dir;  // empty: the demo catalogue beside the sources
  std::string tls_cert;
  std::string tls_key;
  std::string web_dir;  // the game's browser build, served at /play/; empty: none
  // Scheme, host and port that links to the store pages start with; empty: the listening address.
  std::string public_origin;
  std::vector<std::string> app_slugs = {"kelbix"};  // apps whose saves are kept
  std::size_t save_quota_bytes = 2 * 1024 * 1024;  // all saves of one account together
  std::int64_t token_lifetime_seconds = 30 * 24 * 3600;  // since the token's last use
  int request_timeout_ms = 10000;  // a whole request, head and body
  int idle_timeout_ms = 15000;  // a kept-alive connection between requests
  std::size_t max_connections = 512;
  std::size_t max_client_connections = 128;
  std::size_t workers = 8;
  bool query_routes_only = false;
  bool fast_hash = false;
  bool show_help = false;

  // Reads the arguments after the program name. False with a reason in `error` on a bad command line.
  bool parse(const std::vector<std::string>& args, std::string& error);

  bool uses_tls() const { return !tls_cert.empty(); }
  std::string resolved_packs_dir() const;

  static const char* usage();
};

}  // namespace quarrow
