/*
 * Moves through UTF-8 by testing for bytes of the form 10xxxxxx, without validating the text.
 * Offsets past the end are clamped to the size.
 */
#include "engine/ui/utf8.h"

namespace engine {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

}  // namespace

std::size_t utf8_next(const std::string& s, std::size_t pos) {
    if (pos >= s.size()) return s.size();
    ++pos;
    while (pos < s.size() && is_continuation(s[pos])) ++pos;
    return pos;
}

std::size_t utf8_prev(const std::string& s, std::size_t pos) {
    if (pos == 0) return 0;
    if (pos > s.size()) pos = s.size();
    --pos;
    while (pos > 0 && is_continuation(s[pos])) --pos;
    return pos;
}

// Counts the bytes that start a character: "é", stored as C3 A9, gives 1.
std::size_t utf8_length(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) {
        if (!is_continuation(c)) ++n;
    }
    return n;
}

}  // namespace engine
