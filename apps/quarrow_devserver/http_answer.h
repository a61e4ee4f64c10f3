#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quarrow {

// A finished answer, independent of the HTTP library that sends it.
struct HttpAnswer {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

}  // namespace quarrow
