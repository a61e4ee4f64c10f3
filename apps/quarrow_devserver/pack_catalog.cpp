/*
 * Reads a folder of packs into a list sorted by slug and looks packs up in it. load() takes each
 * subfolder whose name is a plain slug, lets read_pack_json fill in the details and collect_images
 * list the pictures, and skips folders that fail a check. File system calls report through error
 * codes and the JSON parser through a discarded value, so one bad folder does not end the load.
 */
#include "apps/quarrow_devserver/pack_catalog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quarrow {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MAX_SLUG_LENGTH = 64;
constexpr std::size_t MAX_PACK_JSON_BYTES = 64 * 1024;

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Each run of '-' or '_' becomes one space and the next letter a capital: "space-cats__2" gives
// "Space Cats 2". Separators at either end leave no space.
std::string title_from_slug(const std::string& slug) {
  std::string title;
  bool start = true;
  for (char c : slug) {
    if (c == '-' || c == '_') {
      start = true;
      continue;
    }
    if (start && !title.empty()) title += ' ';
    title += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    start = false;
  }
  return title;
}

// Image files below the folder, hidden entries and links skipped, as "/"-separated relative paths.
std::vector<std::string> collect_images(const fs::path& folder) {
  std::vector<std::string> images;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool hidden = !name.empty() && name[0] == '.';
    if (it->is_symlink(ec)) {
      // Linked folders are not entered, so the walk stays below `folder` and cannot run in a
      // circle.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(ec)) {
      if (hidden) it.disable_recursion_pending();
      continue;
    }
    if (hidden || !it->is_regular_file(ec) || !PackCatalog::is_image_name(name)) continue;
    images.push_back(it->path().lexically_relative(folder).generic_string());
  }
  // Directory order is unspecified; sorting makes the list the same on every run.
  std::sort(images.begin(), images.end());
  return images;
}

// Expects pack.slug to be set already, as the title falls back to it. Missing, empty or wrongly
// typed fields keep their defaults; only an unreadable, oversized or non-object document gives
// false.
bool read_pack_json(const fs::path& file, PackInfo& pack) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (text.str().size() > MAX_PACK_JSON_BYTES) return false;
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
  const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  pack.title = title_from_slug(pack.slug);
  pack.price_label = "Free";
  if (auto it = doc.find("title"); it != doc.end() && it->is_string() && !it->get<std::string>().empty()) {
    pack.title = it->get<std::string>();
  }
  if (auto it = doc.find("price_label"); it != doc.end() && it->is_string() && !it->get<std::string>().empty()) {
    pack.price_label = it->get<std::string>();
  }
  if (auto it = doc.find("min_age"); it != doc.end() && it->is_number_integer()) {
    // Clamped before narrowing to int: 200 becomes 150 and -3 becomes 0. A fraction such as 12.5
    // is no integer and leaves the default 0.
    pack.min_age = static_cast<int>(std::clamp<long long>(it->get<long long>(), 0, 150));
  }
  return true;
}

}  // namespace

// Ignores case, so "FREE" counts too, and so does a pack whose pack.json names no price, since its
// label defaults to "Free".
bool PackInfo::is_free() const { return lower_ascii(price_label) == "free"; }

bool PackCatalog::is_plain_slug(const std::string& slug) {
  // Refusing a leading dot leaves out hidden folders; dots inside a name, as in "pack-1.2", are
  // fine.
  if (slug.empty() || slug.size() > MAX_SLUG_LENGTH || slug[0] == '.') return false;
  if (slug.find("..") != std::string::npos) return false;
  return std::all_of(slug.begin(), slug.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
  });
}

bool PackCatalog::is_image_name(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = lower_ascii(name.substr(dot + 1));
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "webp" || ext == "bmp" || ext == "svg";
}

PackCatalog PackCatalog::load(const std::string& root) {
  PackCatalog catalog;
  std::error_code ec;
  // A root that cannot be opened sets `ec`, so the loop body never runs and the catalogue stays
  // empty.
  for (fs::directory_iterator it(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    PackInfo pack;
    pack.slug = it->path().filename().string();
    if (!is_plain_slug(pack.slug)) continue;
    if (!read_pack_json(it->path() / "pack.json", pack)) continue;
    pack.folder = it->path().string();
    pack.images = collect_images(it->path());
    catalog.packs_.push_back(std::move(pack));
  }
  // find() does a binary search on the slug, so the list has to be in this order before it is
  // handed out.
  std::sort(catalog.packs_.begin(), catalog.packs_.end(),
            [](const PackInfo& a, const PackInfo& b) { return a.slug < b.slug; });
  return catalog;
}

// The result points into packs_, so it must not outlive the catalogue; null means no such slug.
const PackInfo* PackCatalog::find(const std::string& slug) const {
  auto it = std::lower_bound(packs_.begin(), packs_.end(), slug,
                             [](const PackInfo& pack, const std::string& key) { return pack.slug < key; });
  return it != packs_.end() && it->slug == slug ? &*it : nullptr;
}

}  // namespace quarrow
