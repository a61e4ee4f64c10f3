#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/os/os_services.h"

namespace engine {
class TextInput;
}

// Text helpers of the service client: what goes into URLs, what is read out of answers and what
// may be shown of them.
namespace kelbix {

// The text typed into an input; empty when there is none.
std::string input_text(const engine::TextInput* input);

// Without leading and trailing ASCII whitespace.
std::string trim_whitespace(std::string_view text);

// The bytes as UTF-8 text; every byte that does not start a well-formed sequence becomes U+FFFD.
std::string utf8_from_bytes(const std::vector<std::uint8_t>& bytes);
std::string utf8_sanitized(std::string_view text);
// The first `max_chars` characters of valid UTF-8 text.
std::string utf8_prefix(std::string_view text, std::size_t max_chars);

// Every byte as "%XX" except ASCII letters, digits and "-_.~".
std::string percent_encode(std::string_view text);

// The text with the string value of every "token" member emptied. Works on the raw text, so a
// truncated or otherwise broken JSON body cannot slip a token past it.
std::string blank_token_values(std::string_view text);

// A member read as text whatever its JSON type; `fallback` when it is missing or null.
std::string json_member_text(const nlohmann::ordered_json& object, const char* key, const std::string& fallback);
// A member read as a boolean (numbers count by being non-zero); `fallback` when it is missing or
// of any other type.
bool json_member_flag(const nlohmann::ordered_json& object, const char* key, bool fallback);
// Compact JSON that never throws: invalid UTF-8 in a typed text is replaced, not refused. Dumping
// recurses once per level; answers reach it only through the channel, which refuses any nested
// deeper than engine::JSON_MAX_DEPTH before parsing.
std::string json_compact(const nlohmann::ordered_json& value);

// YYYY-MM-DDTHH:MM:SS
std::string iso_local_timestamp(const engine::LocalDateTime& t);

}  // namespace kelbix
