/*
 * Splits an origin string into scheme, host and port, and refuses whatever does not fit. Both
 * public functions run the same parse(), so an origin that the check accepts also normalizes to a
 * non-empty string. parse() first cuts off the scheme, then screens the remaining characters, then
 * splits host from port, and applies the loopback rule for http last, once the host is in lower
 * case. No name is looked up: the verdict rests on the text alone.
 */
#include "engine/net/service_origin.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace engine {

namespace {

struct Origin {
    std::string scheme;  // lower case
    std::string host;    // lower case; an IPv6 address keeps its brackets
    std::string port;    // digits, or empty
};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Always returns false, so a refusal in parse() is a single return statement; a null `why` drops
// the reason.
bool fail(std::string* why, const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
}

bool is_ipv4(const std::string& host) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

bool is_ipv6(const std::string& inner) {
    in6_addr address{};
    return inet_pton(AF_INET6, inner.c_str(), &address) == 1;
}

bool is_host_name(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t label_start = 0;
    // `<=` gives a trailing dot one more pass: for "a." label_start reaches 2, the size, and the
    // empty label is refused.
    while (label_start <= host.size()) {
        std::size_t end = host.find('.', label_start);
        if (end == std::string::npos) end = host.size();
        const std::size_t length = end - label_start;
        if (length == 0 || length > 63) return false;
        if (host[label_start] == '-' || host[end - 1] == '-') return false;
        for (std::size_t i = label_start; i < end; ++i) {
            const auto c = static_cast<unsigned char>(host[i]);
            if (!std::isalnum(c) && c != '-') return false;
        }
        label_start = end + 1;
    }
    return true;
}

// Expects a host already in lower case, with brackets around IPv6. Comparing the parsed bytes also
// accepts longer spellings such as "[0:0:0:0:0:0:0:1]".
bool is_loopback(const std::string& host) {
    if (host == "localhost") return true;
    if (host.size() > 2 && host.front() == '[') {
        in6_addr address{};
        const std::string inner = host.substr(1, host.size() - 2);
        return inet_pton(AF_INET6, inner.c_str(), &address) == 1 &&
               std::memcmp(&address, &in6addr_loopback, sizeof address) == 0;
    }
    // The address check matters: "127.example.com" has the prefix too, but is a name.
    return is_ipv4(host) && host.rfind("127.", 0) == 0;
}

// `out` is complete only when this returns true; a refusal may leave it partly filled.
bool parse(const std::string& origin, Origin* out, std::string* why) {
    const std::size_t separator = origin.find("://");
    if (separator == std::string::npos) return fail(why, "the origin must begin with https://");
    out->scheme = lower(origin.substr(0, separator));
    if (out->scheme != "https" && out->scheme != "http") return fail(why, "the origin must begin with https://");

    std::string rest = origin.substr(separator + 3);
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    for (const char ch : rest) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '@') return fail(why, "the origin must not hold a user name or password");
        if (c == '/' || c == '?' || c == '#') return fail(why, "the origin must not hold a path, query or fragment");
        if (c <= 0x20 || c >= 0x7f || c == '\\' || c == '%') {
            return fail(why, "the origin holds a character no host name may hold");
        }
    }

    std::string host;
    std::string after_host;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos || !is_ipv6(rest.substr(1, close - 1))) {
            return fail(why, "the origin's IPv6 address is not valid");
        }
        host = rest.substr(0, close + 1);
        after_host = rest.substr(close + 1);
    } else {
        const std::size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        after_host = colon == std::string::npos ? std::string() : rest.substr(colon);
        // Digits and dots alone must form a full IPv4 address, so "127.1" is refused instead of
        // passing as a host name.
        const bool numeric = !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
        if (numeric ? !is_ipv4(host) : !is_host_name(host)) return fail(why, "the origin's host is not valid");
    }

    if (!after_host.empty()) {
        const std::string port = after_host.substr(1);
        // The colon test catches text straight after a bracket, as in "[::1]8080". Five digits at
        // most keep std::stoi within int, so it cannot throw.
        if (after_host.front() != ':' || port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos) {
            return fail(why, "the origin's port is not valid");
        }
        const int number = std::stoi(port);
        if (number < 1 || number > 65535) return fail(why, "the origin's port is not valid");
        // Rewriting the number drops leading zeros: "00443" becomes "443".
        out->port = std::to_string(number);
    }
    out->host = lower(host);

    if (out->scheme == "http" && !is_loopback(out->host)) {
        return fail(why, "only a loopback host may be reached without https://");
    }
    return true;
}

}  // namespace

bool is_acceptable_service_origin(const std::string& origin, std::string* why) {
    Origin parsed;
    return parse(origin, &parsed, why);
}

std::string normalize_service_origin(const std::string& origin) {
    Origin parsed;
    if (!parse(origin, &parsed, nullptr)) return {};
    std::string out = parsed.scheme + "://" + parsed.host;
    if (!parsed.port.empty()) out += ":" + parsed.port;
    return out;
}

}  // namespace engine
