/*
 * Fills a ServerConfig from command line arguments and checks the values. parse() walks the
 * arguments once, writing each setting as it is read, and afterwards checks what depends on
 * several options or on the final value. Unnamed options keep the defaults of the struct, and a
 * repeated single-value option takes its last value. After a failure the config may be partly
 * changed, so only a successful parse leaves one to be used.
 */
#include "apps/quarrow_devserver/server_config.h"

#include <algorithm>
#include <charconv>

namespace quarrow {

namespace {

// Stricter than PackCatalog::is_plain_slug: no dots are allowed.
bool is_slug(const std::string& text) {
  return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

bool parse_port(const std::string& text, int& port) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr has to reach the end, or "80x" would pass as 80. Empty text and 70000 fail too, and `port`
  // is written only on success.
  if (ec != std::errc() || ptr != end || value < 0 || value > 65535) return false;
  port = value;
  return true;
}

// Both bounds are inclusive and `out` is untouched on failure. For unsigned types from_chars takes
// no minus sign, so "-1" is refused instead of wrapping round to a huge number.
template <typename Number>
bool parse_number(const std::string& text, Number low, Number high, Number& out) {
  Number value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < low || value > high) return false;
  out = value;
  return true;
}

// "http://host" or "https://host:port", nothing after the authority.
bool is_origin(const std::string& text) {
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string::npos) return false;
  const std::string scheme = text.substr(0, scheme_end);
  const std::string authority = text.substr(scheme_end + 3);
  if ((scheme != "http" && scheme != "https") || authority.empty() || authority.size() > 255) return false;
  return std::all_of(authority.begin(), authority.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':' || c == '[' || c == ']';
  });
}

}  // namespace

bool ServerConfig::parse(const std::vector<std::string>& args, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      // Parsing goes on after this, so a later bad argument still makes the whole parse fail.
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
    // Text options share one path: `target` is the field to fill, and stays null for port, number
    // and unknown options.
    std::string* target = nullptr;
    if (flag == "--host") target = &host;
    if (flag == "--data") target = &data_dir;
    if (flag == "--packs") target = &packs_dir;
    if (flag == "--tls-cert") target = &tls_cert;
    if (flag == "--tls-key") target = &tls_key;
    if (flag == "--web") target = &web_dir;
    if (flag == "--public-origin") target = &public_origin;
    const bool is_port = flag == "--port";
    const bool is_number = flag == "--token-lifetime-days" || flag == "--request-timeout" ||
                           flag == "--max-connections" || flag == "--max-client-connections" ||
                           flag == "--workers" || flag == "--save-quota";
    if (flag == "--app") {
      if (i + 1 >= args.size() || !is_slug(args[i + 1])) {
        error = "--app needs a slug";
        return false;
      }
      // Adds to the default list rather than replacing it, so the built-in slug stays in force.
      app_slugs.push_back(args[++i]);
      continue;
    }
    if (target == nullptr && !is_port && !is_number) {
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
    } else if (is_number) {
      bool good = false;
      if (flag == "--token-lifetime-days") {
        std::int64_t days = 0;
        good = parse_number<std::int64_t>(value, 1, 3650, days);
        // The range check comes first, so the product stays small: 30 days give 2592000 seconds,
        // and the upper limit of 3650 gives 315360000.
        if (good) token_lifetime_seconds = days * 24 * 3600;
      } else if (flag == "--request-timeout") {
        int seconds = 0;
        good = parse_number(value, 1, 3600, seconds);
        if (good) request_timeout_ms = seconds * 1000;
      } else if (flag == "--max-connections") {
        good = parse_number<std::size_t>(value, 1, 100000, max_connections);
      } else if (flag == "--max-client-connections") {
        good = parse_number<std::size_t>(value, 1, 100000, max_client_connections);
      } else if (flag == "--workers") {
        good = parse_number<std::size_t>(value, 1, 256, workers);
      } else {
        // Reached by whatever is_number admits without a branch above, at present --save-quota
        // alone; a new numeric option needs its own branch. The shifted 1 is a size_t because
        // shifting an int by 32 is undefined.
        good = parse_number<std::size_t>(value, 1024, std::size_t{1} << 32, save_quota_bytes);
      }
      if (!good) {
        error = "bad value for " + flag + ": " + value;
        return false;
      }
    } else {
      *target = value;
    }
  }
  // True when exactly one of the two is set; uses_tls() looks at the certificate alone and relies
  // on this.
  if (tls_cert.empty() != tls_key.empty()) {
    error = "--tls-cert and --tls-key go together";
    return false;
  }
  if (!public_origin.empty()) {
    while (public_origin.size() > 1 && public_origin.back() == '/') public_origin.pop_back();
    if (!is_origin(public_origin)) {
      error = "--public-origin must be http(s)://host[:port]";
      return false;
    }
  }
  // The defaults are not empty, so this catches an empty value given on the command line.
  if (host.empty() || data_dir.empty()) {
    error = "--host and --data need a value";
    return false;
  }
  return true;
}

// An empty --packs value also selects the demo catalogue.
std::string ServerConfig::resolved_packs_dir() const {
  return packs_dir.empty() ? std::string(QUARROW_DEMO_PACKS_DIR) : packs_dir;
}

// Written by hand and not derived from parse(), so a new option has to be added in both places.
const char* ServerConfig::usage() {
  return "usage: quarrow-devserver [--host ADDR] [--port N] [--data DIR] [--packs DIR]\n"
         "                         [--tls-cert FILE --tls-key FILE] [--query-routes-only] [--fast-hash]\n"
         "                         [--web DIR] [--public-origin URL] [--app SLUG]... [--save-quota BYTES]\n"
         "                         [--token-lifetime-days N] [--request-timeout SECONDS]\n"
         "                         [--max-connections N] [--max-client-connections N] [--workers N]\n"
         "  --web serves the game's browser build in DIR at /play/.\n"
         "  --port 0 picks a free port; the first line on stdout names the address.\n";
}

}  // namespace quarrow
