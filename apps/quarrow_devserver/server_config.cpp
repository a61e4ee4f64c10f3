#include "apps/quarrow_devserver/server_config.h"

#include <charconv>

namespace quarrow {

namespace {

bool parse_port(const std::string& text, int& port) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 0 || value > 65535) return false;
  port = value;
  return true;
}

}  // namespace

bool ServerConfig::parse(const std::vector<std::string>& args, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      show_help = true;
      continue;
    }
    if (flag == "--query-routes-only") {
      query_routes_only = true;
      continue;
    }
    if (flag == "--fast-hash") {
      fast_hash = true;
      continue;
    }
    std::string* target = nullptr;
    if (flag == "--host") target = &host;
    if (flag == "--data") target = &data_dir;
    if (flag == "--packs") target = &packs_dir;
    if (flag == "--tls-cert") target = &tls_cert;
    if (flag == "--tls-key") target = &tls_key;
    if (flag == "--web") target = &web_dir;
    const bool is_port = flag == "--port";
    if (target == nullptr && !is_port) {
      error = "unknown option: " + flag;
      return false;
    }
    if (i + 1 >= args.size()) {
      error = "missing value after " + flag;
      return false;
    }
    const std::string& value = args[++i];
    if (is_port) {
      if (!parse_port(value, port)) {
        error = "bad port: " + value;
        return false;
      }
    } else {
      *target = value;
    }
  }
  if (tls_cert.empty() != tls_key.empty()) {
    error = "--tls-cert and --tls-key go together";
    return false;
  }
  if (host.empty() || data_dir.empty()) {
    error = "--host and --data need a value";
    return false;
  }
  return true;
}

std::string ServerConfig::resolved_packs_dir() const {
  return packs_dir.empty() ? std::string(QUARROW_DEMO_PACKS_DIR) : packs_dir;
}

const char* ServerConfig::usage() {
  return "usage: quarrow-devserver [--host ADDR] [--port N] [--data DIR] [--packs DIR]\n"
         "                         [--tls-cert FILE --tls-key FILE] [--query-routes-only] [--fast-hash]\n"
         "                         [--web DIR]\n"
         "  --web serves the game's browser build in DIR at /play/.\n"
         "  --port 0 picks a free port; the first line on stdout names the address.\n";
}

}  // namespace quarrow
