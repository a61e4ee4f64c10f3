/*
 * Turns the text of a request head into an HttpRequest plus what is needed to read on: the body
 * length, whether to keep the connection and whether the client waits for a go-ahead.
 * parse_request_head splits the request line, decodes path and query, then walks the header fields
 * once and stops at the first broken rule, leaving an error status in the result. Text is split
 * raw and percent-decoded afterwards, so an escaped separator stays data. The functions share no
 * state.
 */
#include "apps/quarrow_devserver/http_request.h"

#include <algorithm>
#include <charconv>

namespace quarrow {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_text(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// The sizes have to be compared first: std::equal with three iterators would read past the end of
// a shorter `b`.
bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool is_token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char); }

// Tab passes, since header values may hold it. The cast matters where char is signed: a UTF-8 byte
// such as 0xC3 would be negative there and count as below 0x20.
bool has_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
  });
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a comma-separated header value lists `item` (any case).
bool lists(std::string_view value, std::string_view item) {
  while (!value.empty()) {
    const auto comma = value.find(',');
    if (same_text(trim(value.substr(0, comma)), item)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

// Cuts at '&' and the first '=' before decoding, so "a=1%262&&b" gives a = "1&2" and b = "". Empty
// pairs are dropped, and a repeated key keeps all its values.
void parse_query(std::string_view query, std::multimap<std::string, std::string>& params) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      const std::string_view key = pair.substr(0, eq);
      const std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
      params.emplace(percent_decode(key, true), percent_decode(value, true));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_text(key, name)) return value;
  }
  return {};
}

std::string percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Needs two characters after the '%': "%41" has size 3 and becomes 'A', while "%4" is copied
    // as it is. Decoded bytes are not looked at again, so "%2B" stays '+' in query text and
    // "%2541" gives "%41".
    if (c == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += plus_is_space && c == '+' ? ' ' : c;
  }
  return out;
}

RequestHead parse_request_head(std::string_view head) {
  RequestHead result;
  // A refusal turns keep-alive off whatever the headers asked for. Fields parsed by then stay in
  // the result, so status has to be looked at first.
  auto fail = [&result](int status) {
    result.status = status;
    result.keep_alive = false;
    return result;
  };
  const auto line_end = head.find("\r\n");
  const std::string_view line = head.substr(0, line_end);
  const auto first_space = line.find(' ');
  // The first and last spaces bound the target, so surplus spaces land inside it and are refused
  // below: "GET /a b HTTP/1.1" gives the target "/a b".
  const auto last_space = line.rfind(' ');
  if (first_space == std::string_view::npos || last_space == first_space) return fail(400);
  const std::string_view method = line.substr(0, first_space);
  const std::string_view target = line.substr(first_space + 1, last_space - first_space - 1);
  const std::string_view version = line.substr(last_space + 1);
  if (!is_token(method) || target.empty() || target.front() != '/' || has_control(target) ||
      target.find(' ') != std::string_view::npos) {
    return fail(400);
  }
  if (version == "HTTP/1.0") {
    // Set before the header loop, because Connection and Expect are read differently for HTTP/1.0.
    result.request.http10 = true;
  } else if (version != "HTTP/1.1") {
    // "HTTP/2.0" gets 505, as a version not spoken here; "FTP/1.0" gets 400, as no HTTP at all.
    return fail(version.substr(0, 5) == "HTTP/" ? 505 : 400);
  }
  HttpRequest& request = result.request;
  request.method = std::string(method);
  const auto mark = target.find('?');
  request.path = percent_decode(target.substr(0, mark), false);
  if (mark != std::string_view::npos) parse_query(target.substr(mark + 1), request.params);

  bool has_length = false;
  std::string_view rest = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    const auto colon = field.find(':');
    // No folded lines, no space before the colon: both are ways to smuggle a second reading.
    if (colon == std::string_view::npos || !is_token(field.substr(0, colon))) return fail(400);
    const std::string_view value = trim(field.substr(colon + 1));
    if (has_control(value)) return fail(400);
    std::string name = lower_text(field.substr(0, colon));
    if (name == "content-length") {
      std::size_t length = 0;
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
      // from_chars stops at the first character it cannot use, so "12a", "-1" and "5, 5" fail
      // here. Digits too many for size_t are still consumed whole, so they get past this test to
      // the 413.
      if (value.empty() || ptr != value.data() + value.size()) return fail(400);
      // Too large to hold is too large to take.
      if (ec == std::errc::result_out_of_range) return fail(413);
      if (ec != std::errc()) return fail(400);
      // A repeated length is accepted only when it is equal; two different ones would leave it
      // open where the body ends and the next request starts.
      if (has_length && length != result.content_length) return fail(400);
      has_length = true;
      result.content_length = length;
    } else if (name == "transfer-encoding") {
      // Bodies come with a length; a chunked body would need a second framing to get right.
      return fail(411);
    } else if (name == "connection") {
      if (lists(value, "close")) result.keep_alive = false;
      if (request.http10 && lists(value, "keep-alive")) result.keep_alive = true;
    } else if (name == "expect") {
      if (!same_text(value, "100-continue")) return fail(417);
      // HTTP/1.0 has no interim answers, so such a client's wish is accepted but not passed on.
      result.expects_continue = !request.http10;
    }
    request.headers.emplace_back(std::move(name), std::string(value));
  }
  // keep_alive starts out true, which is the HTTP/1.1 default; HTTP/1.0 closes unless asked
  // otherwise, so it is corrected here once all headers are stored.
  if (request.http10 && !lists(request.header("connection"), "keep-alive")) result.keep_alive = false;
  return result;
}

}  // namespace quarrow
