/*
 * Cleans, cuts, encodes and formats text, and reads single members out of JSON objects without
 * failing on a missing or mistyped one. The functions share no state and need no order of calls:
 * each works on its arguments and returns a new value. Raw bytes become text through the UTF-8
 * sanitizer, which steps along by validated sequence lengths. Token blanking scans characters
 * instead of parsing, so it also copes with text that is cut short or is not JSON at all.
 */
#include "game/service_text.h"

#include <cstdio>

#include "engine/ui/text_input.h"

namespace kelbix {

namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool is_continuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

// Length of the well-formed UTF-8 sequence starting at `at`, or 0 (overlong forms, surrogates
// and code points above U+10FFFF are not well-formed).
std::size_t sequence_length(std::string_view s, std::size_t at) {
    // Plain char may be signed, and then a byte such as 0xC3 would compare as negative in the
    // range checks below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(at);
    const std::size_t left = s.size() - at;
    if (b0 < 0x80u) return 1;
    // Lead bytes 0xC0 and 0xC1 are left out because they could only spell code points below 0x80,
    // which fit in one byte.
    if (b0 >= 0xC2u && b0 <= 0xDFu) return left >= 2 && is_continuation(byte(at + 1)) ? 2 : 0;
    if (b0 >= 0xE0u && b0 <= 0xEFu) {
        if (left < 3 || !is_continuation(byte(at + 1)) || !is_continuation(byte(at + 2))) return 0;
        const unsigned char b1 = byte(at + 1);
        // E0 followed by less than A0 would encode a value below U+0800, an overlong form; ED
        // followed by A0 or more starts the surrogates at U+D800.
        if (b0 == 0xE0u && b1 < 0xA0u) return 0;
        if (b0 == 0xEDu && b1 >= 0xA0u) return 0;
        return 3;
    }
    if (b0 >= 0xF0u && b0 <= 0xF4u) {
        if (left < 4 || !is_continuation(byte(at + 1)) || !is_continuation(byte(at + 2)) ||
            !is_continuation(byte(at + 3)))
            return 0;
        const unsigned char b1 = byte(at + 1);
        // The same idea for four bytes: F0 needs 90 or more to reach U+10000, and F4 90 would
        // already be U+110000.
        if (b0 == 0xF0u && b1 < 0x90u) return 0;
        if (b0 == 0xF4u && b1 >= 0x90u) return 0;
        return 4;
    }
    return 0;
}

// One past the closing quote of the JSON string whose opening quote is at `open`, or the end of
// the text when it is never closed.
std::size_t string_end(std::string_view s, std::size_t open) {
    for (std::size_t i = open + 1; i < s.size(); ++i) {
        if (s[i] == '\\') {
            // Steps over the escaped character, so \" does not close the string. A backslash at
            // the very end moves i past the size, which simply ends the loop.
            ++i;
        } else if (s[i] == '"') {
            return i + 1;
        }
    }
    return s.size();
}

std::size_t skip_space(std::string_view s, std::size_t i) {
    while (i < s.size() && is_ascii_space(s[i])) ++i;
    return i;
}

}  // namespace

std::string input_text(const engine::TextInput* input) { return input ? input->text() : std::string(); }

std::string trim_whitespace(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_ascii_space(text[first])) ++first;
    while (last > first && is_ascii_space(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

// A bad byte is replaced on its own and reading resumes at the next one, so E2 82 followed by 'A'
// gives two replacement characters and then 'A'. The result can be longer than the input.
std::string utf8_sanitized(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequence_length(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string utf8_from_bytes(const std::vector<std::uint8_t>& bytes) {
    return utf8_sanitized(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Counts code points, not bytes, and cuts just before the lead byte of the first one too many, so
// a sequence is never split: "aéb" with a limit of 2 gives "aé", three bytes.
std::string utf8_prefix(std::string_view text, std::size_t max_chars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_continuation(static_cast<unsigned char>(text[i]))) continue;
        if (chars == max_chars) return std::string(text.substr(0, i));
        ++chars;
    }
    return std::string(text);
}

// Works byte by byte, so a space becomes %20 and "é" becomes %C3%A9. Slashes and ampersands are
// encoded too: pass a single value, not a whole URL.
std::string percent_encode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0x0Fu];
        }
    }
    return out;
}

std::string blank_token_values(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out += text[i++];
            continue;
        }
        // Walking string by string keeps a "token" inside another text from counting as a key.
        const std::size_t end = string_end(text, i);
        const std::string_view str = text.substr(i, end - i);
        out.append(str);
        i = end;
        if (str != "\"token\"") continue;
        std::size_t j = skip_space(text, i);
        // Without a colon this was a value, not a key. Since i still stands right after the
        // string, the main loop copies whatever follows.
        if (j >= text.size() || text[j] != ':') continue;
        j = skip_space(text, j + 1);
        if (j >= text.size() || text[j] != '"') continue;
        out.append(text.substr(i, j - i));
        out += "\"\"";
        // An unclosed value runs to the end of the text, so a token cut off half way is dropped as
        // well.
        i = string_end(text, j);
    }
    return out;
}

// Null counts as absent. Values that are not text come back as their JSON form, so the number 5
// gives "5".
std::string json_member_text(const nlohmann::ordered_json& object, const char* key, const std::string& fallback) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    if (it->is_string()) return it->get_ref<const std::string&>();
    return json_compact(*it);
}

// Numbers count as true when not zero; texts, null, lists and objects give the fallback, even the
// text "true".
bool json_member_flag(const nlohmann::ordered_json& object, const char* key, bool fallback) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) return it->get<std::int64_t>() != 0;
    if (it->is_number()) return it->get<double>() != 0.0;
    return fallback;
}

std::string json_compact(const nlohmann::ordered_json& value) {
    // The replace handler keeps dump from throwing on invalid UTF-8 inside a string.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string iso_local_timestamp(const engine::LocalDateTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

}  // namespace kelbix
