#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// Deepest JSON nesting taken from outside. Dumping, comparing and freeing a parsed value recurse
// once per level, so a deeper document would end the process on its stack instead of failing.
inline constexpr std::size_t JSON_MAX_DEPTH = 64;

// True when no array or object in `text` nests deeper than `max_depth`. A linear scan that skips
// strings; it checks nesting only, so the text may still be invalid JSON for the parser to refuse.
inline bool json_nesting_within(std::string_view text, std::size_t max_depth = JSON_MAX_DEPTH) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace engine
