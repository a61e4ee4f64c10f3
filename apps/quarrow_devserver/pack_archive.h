#pragma once

#include <optional>
#include <string>

namespace quarrow {

struct PackInfo;

// Builds the download archive of a pack.
class PackArchive {
 public:
  // A zip holding the pack's images under their paths relative to the pack folder ("a.png",
  // "sub/b.png"): the game unpacks the entries straight into its folder for the pack. No value
  // when a file cannot be read.
  static std::optional<std::string> build(const PackInfo& pack);
};

}  // namespace quarrow
