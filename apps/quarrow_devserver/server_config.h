#pragma once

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
