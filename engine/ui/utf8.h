#pragma once

#include <cstddef>
#include <string>

namespace engine {

// Byte offsets of code point boundaries in UTF-8 text. Continuation bytes are skipped, so a
// caret never lands inside a character.
std::size_t utf8_next(const std::string& s, std::size_t pos);
std::size_t utf8_prev(const std::string& s, std::size_t pos);
std::size_t utf8_length(const std::string& s);

}  // namespace engine
