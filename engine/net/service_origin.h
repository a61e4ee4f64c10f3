#pragma once

#include <string>

namespace engine {

// Whether `origin` may serve as the account service's origin: "https://host[:port]", or
// "http://host[:port]" for a loopback host only (127.0.0.0/8, [::1], localhost), since a
// plain-HTTP service on a network host would carry the sign-in token in the clear. Nothing may
// follow the host and port but one "/". When it is refused and `why` is not null, `why` says
// what is wrong.
bool is_acceptable_service_origin(const std::string& origin, std::string* why);

// The origin with its scheme and host in lower case and without the trailing "/", ready for a
// path to be appended; "" when it is not acceptable.
std::string normalize_service_origin(const std::string& origin);

}  // namespace engine
