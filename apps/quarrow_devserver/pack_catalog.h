#pragma once

#include <string>
#include <vector>

namespace quarrow {

// One pack for sale: a folder of the catalogue with its pack.json.
struct PackInfo {
  std::string slug;  // the folder's name
  std::string title;
  std::string price_label;  // "Free" or a price such as "$1.99"
  int min_age = 0;
  std::string folder;
  std::vector<std::string> images;  // paths relative to the folder, "/"-separated, sorted

  bool is_free() const;
};

// The packs catalogue, read once at start-up: one folder per pack, each with pack.json
// {"title": "...", "price_label": "$1.99" or "Free", "min_age": 0} and its image files.
class PackCatalog {
 public:
  // Folders whose name is not a plain slug, or whose pack.json is unreadable, are left out;
  // a missing catalogue folder gives an empty catalogue.
  static PackCatalog load(const std::string& root);

  const std::vector<PackInfo>& packs() const { return packs_; }
  const PackInfo* find(const std::string& slug) const;

  // Lower-case letters, digits, "-", "_" and "." without "..": safe as a folder and file name and
  // unchanged by the game's pack id cleaning.
  static bool is_plain_slug(const std::string& slug);
  static bool is_image_name(const std::string& name);

 private:
  std::vector<PackInfo> packs_;  // sorted by slug
};

}  // namespace quarrow
