#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarrow {

// One parsed HTTP/1.x request as the routes see it.
struct HttpRequest {
  std::string method;  // as sent, such as "GET"
  std::string path;  // percent-decoded, without the query
  std::multimap<std::string, std::string> params;  // decoded query keys and values
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  bool http10 = false;

  // The first header of that name (any case), or "".
  std::string header(std::string_view name) const;
};

// What the head of a request (request line and headers, without the blank line) says, or why it
// cannot be served: `status` is 0 when the head is good.
struct RequestHead {
  int status = 0;
  HttpRequest request;
  std::size_t content_length = 0;
  bool keep_alive = true;
  bool expects_continue = false;
};

RequestHead parse_request_head(std::string_view head);

// Percent-decoding; `plus_is_space` for query text. Bad escapes stay as they are.
std::string percent_decode(std::string_view text, bool plus_is_space);

}  // namespace quarrow
