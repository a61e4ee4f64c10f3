/*
 * Maps a request path below the prefix to a file in the folder and returns its bytes. The
 * constructor resolves the folder once; answer() then checks the path as text, resolves it on
 * disk, and checks where it ended up before reading. Each refusal gives the same 404, so the reply
 * does not tell a hidden file from a missing one.
 */
#include "apps/quarrow_devserver/web_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "apps/quarrow_devserver/api_routes.h"

namespace quarrow {

namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Each segment of a path below the prefix, or false when one could reach outside the folder or
// names a hidden file.
bool safe_segments(const std::string& rest) {
  std::stringstream in(rest);
  for (std::string segment; std::getline(in, segment, '/');) {
    // Doubled slashes, as in a//b, give empty segments, which mean nothing to the file system.
    if (segment.empty()) continue;
    // One test covers "..", "." and hidden names.
    if (segment[0] == '.') return false;
    if (segment.find('\\') != std::string::npos || segment.find('\0') != std::string::npos) return false;
  }
  return true;
}

HttpAnswer not_found() { return ApiRoutes::error(404, "Unknown route"); }

}  // namespace

WebFiles::WebFiles(std::string folder, std::string prefix) : prefix_(std::move(prefix)) {
  std::error_code ec;
  // Resolved in full so that answer() can compare it with resolved file paths; with a link left in
  // it, no file would seem to lie inside.
  const fs::path canonical = fs::canonical(folder, ec);
  if (!ec && fs::is_directory(canonical, ec)) folder_ = canonical.string();
  while (!prefix_.empty() && prefix_.back() == '/') prefix_.pop_back();
}

bool WebFiles::serves(const std::string& path) const {
  // The added slash keeps the match to whole segments: /play/a.js belongs to /play, /player does
  // not.
  return path == prefix_ || path.rfind(prefix_ + "/", 0) == 0;
}

std::string WebFiles::content_type(const std::string& name) {
  // Only the last extension counts, in any case: APP.JS is looked up as .js.
  const std::string ext = lower(fs::path(name).extension().string());
  static constexpr std::pair<const char*, const char*> TYPES[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},         {".data", "application/octet-stream"},
      {".json", "application/json"},         {".css", "text/css; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"}, {".png", "image/png"},
      {".jpg", "image/jpeg"},                {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},               {".bmp", "image/bmp"},
      {".svg", "image/svg+xml"},             {".ttf", "font/ttf"},
  };
  for (const auto& [known, type] : TYPES) {
    if (ext == known) return type;
  }
  return "application/octet-stream";
}

HttpAnswer WebFiles::answer(const std::string& path) const {
  if (!serves(path) || folder_.empty()) return not_found();
  // Without the trailing slash the browser would resolve the page's relative links beside the
  // prefix instead of below it.
  if (path == prefix_) {
    HttpAnswer moved;
    moved.status = 301;
    moved.content_type = "text/plain; charset=utf-8";
    moved.headers.emplace_back("Location", prefix_ + "/");
    return moved;
  }
  // With prefix /play, the path /play/img/a.png leaves img/a.png.
  std::string rest = path.substr(prefix_.size() + 1);
  if (!safe_segments(rest)) return not_found();
  if (rest.empty() || rest.back() == '/') rest += "index.html";

  // The resolved file must still lie inside the folder: a link may point anywhere.
  std::error_code ec;
  // Fails for a missing file too, which sets ec.
  const fs::path file = fs::canonical(fs::path(folder_) / rest, ec);
  if (ec || !fs::is_regular_file(file, ec)) return not_found();
  const std::string resolved = file.string();
  // Comparing with the slash included keeps out a sibling such as /srv/web2 when the folder is
  // /srv/web. It also stops a rest that begins with a slash, which the path operator takes as
  // absolute.
  if (resolved.compare(0, folder_.size() + 1, folder_ + "/") != 0) return not_found();

  std::ifstream in(file, std::ios::binary);
  if (!in) return not_found();
  std::ostringstream body;
  body << in.rdbuf();
  HttpAnswer ok;
  ok.content_type = content_type(resolved);
  ok.body = body.str();
  ok.headers.emplace_back("X-Content-Type-Options", "nosniff");
  // A new build must reach the player at the next load.
  ok.headers.emplace_back("Cache-Control", "no-cache");
  return ok;
}

}  // namespace quarrow
