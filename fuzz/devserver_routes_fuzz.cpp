// Requests to the reference service, as any client on the network could send them: the JSON API
// (clean and index.php routes) and the store's pages. The input is up to eight requests,
//     METHOD " " path["?" query] "\n" Authorization "\n" body
// separated by "\n%%\n". In each, "$A" and "$B" stand for the tokens of two signed-in users and
// "$CHECKOUT" for the checkout the last purchase opened, so a run can reach what needs them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "apps/quarrow_devserver/api_routes.h"
#include "apps/quarrow_devserver/credentials.h"
#include "apps/quarrow_devserver/pack_catalog.h"
#include "apps/quarrow_devserver/server_config.h"
#include "apps/quarrow_devserver/storage.h"
#include "apps/quarrow_devserver/store_pages.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace quarrow;

constexpr std::size_t MAX_REQUESTS = 8;
constexpr std::string_view SEPARATOR = "\n%%\n";
// Without a trailing slash, so cutting it off a path leaves a route that starts with "/". CHECKOUT
// has one, so cutting that off leaves the bare id.
constexpr std::string_view API_BASE = "/quarrow/api/v1";
constexpr std::string_view CHECKOUT = "/quarrow/checkout/";

// Without a newline the whole text is the line and `text` becomes empty, so a request of one line
// gets an empty authorization and body. The result points into the caller's buffer.
std::string_view take_line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// expanded again. `from` must not be empty. An empty `to` just removes the placeholder.
void replace_all(std::string& text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Returns -1 for anything but a hex digit, which checkout_of also uses to find where an id ends.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// As the HTTP library decodes a query: "%XX" and "+" for a blank.
std::string url_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Both digits must be there: "%41" gives 4 * 16 + 1 = 65, "A", while "%4" or "%zz" is
            // copied as it stands.
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One service for the whole run, with two accounts: one adult, one without a birthdate.
struct Service {
    // Members are destroyed in reverse order: the pages and the API go before the catalog and
    // storage they were built on, and the folder goes last.
    kelbix::testing::TempFolder folder{"kelbix-fuzz-devserver"};
    Credentials credentials{true};
    ServerConfig config;
    std::unique_ptr<Storage> storage;
    PackCatalog catalog;
    std::unique_ptr<ApiRoutes> api;
    std::unique_ptr<StorePages> pages;
    std::int64_t user_a = 0;
    std::int64_t user_b = 0;

    // The order matters: the routes need an open storage and a loaded catalog, and add_user
    // registers through `api`, so the accounts come last.
    Service() {
        std::string error;
        storage = Storage::open(folder.path(), config.token_lifetime_seconds, error);
        if (!storage) std::abort();
        catalog = PackCatalog::load(config.resolved_packs_dir());
        api = std::make_unique<ApiRoutes>(*storage, catalog, credentials, config);
        pages = std::make_unique<StorePages>(*storage, catalog);
        user_a = add_user("a@example.com", "1990-01-01");
        user_b = add_user("b@example.com", "");
    }

    // Registers through the API's own route, then looks up the id that sessions need. A failure
    // aborts, as no run would be meaningful without both accounts.
    std::int64_t add_user(const std::string& email, const std::string& birthdate) {
        ApiRequest request;
        request.method = "POST";
        request.route = "/auth/register";
        request.body = nlohmann::json{{"email", email},        {"username", email.substr(0, 1)},
                                      {"display_name", "Fuzz"}, {"birthdate", birthdate},
                                      {"password", "password1"}}
                           .dump();
        if (api->handle(request).status != 200) std::abort();
        const auto user = storage->find_user_by_email(email);
        if (!user) std::abort();
        return user->id;
    }

    // A session of its own for each run: an earlier run may have signed the last one out.
    std::string session(std::int64_t user) {
        // The storage gets the digest, the caller the plain token that requests then carry.
        const std::string token = Credentials::random_hex(32);
        if (!storage->insert_session(Credentials::digest_hex(token), user, "fuzz", "fuzz", now_seconds())) std::abort();
        return token;
    }

    // As the server routes a request by its path.
    HttpAnswer route(const std::string& method, const std::string& path, const std::string& query,
                     const std::string& authorization, const std::string& body) const {
        ApiRequest call;
        call.method = method;
        call.body = body;
        call.authorization = authorization;
        call.origin = "http://127.0.0.1:8787";
        std::string index_route;
        bool has_index_route = false;
        std::string_view rest = query;
        // Splits at "&" and then at the first "=": "a=1&b" gives a = "1" and b = "". Keys and
        // values are decoded after the split, so an encoded "&" or "=" stays part of its text. The
        // path is never decoded.
        while (!rest.empty()) {
            const std::size_t amp = rest.find('&');
            const std::string_view pair = rest.substr(0, amp);
            rest.remove_prefix(amp == std::string_view::npos ? rest.size() : amp + 1);
            const std::size_t eq = pair.find('=');
            const std::string key = url_decoded(pair.substr(0, eq));
            const std::string value = eq == std::string_view::npos ? std::string() : url_decoded(pair.substr(eq + 1));
            // The first "route" wins; later ones do not change the route.
            if (key == "route" && !has_index_route) {
                index_route = value;
                has_index_route = true;
            }
            call.query.emplace(key, value);
        }
        const bool get = method == "GET" || method == "HEAD";
        // Has to come before the prefix test below, which would match this path too and take
        // "/index.php" as the route.
        if (path == std::string(API_BASE) + "/index.php") {
            if (!has_index_route) return ApiRoutes::error(404, "Unknown route");
            call.query.erase("route");
            call.route = index_route;
            return api->handle(call);
        }
        if (path.rfind(std::string(API_BASE) + "/", 0) == 0) {
            // "/quarrow/api/v1/auth/login" becomes "/auth/login".
            call.route = path.substr(API_BASE.size());
            return api->handle(call);
        }
        if ((path == "/quarrow" || path == "/quarrow/") && get) return pages->store();
        if (path.rfind(CHECKOUT, 0) == 0) {
            const std::string id = path.substr(CHECKOUT.size());
            const std::string pay = "/pay";
            if (get && id.find('/') == std::string::npos) return pages->checkout(id);
            // The strict comparison demands an id before "/pay" and keeps the subtraction from
            // wrapping around: "ab12/pay" pays "ab12", while "/pay" alone ends at not_found.
            if (method == "POST" && id.size() > pay.size() && id.compare(id.size() - pay.size(), pay.size(), pay) == 0)
                return pages->pay(id.substr(0, id.size() - pay.size()));
        }
        return pages->not_found();
    }
};

// Every API answer is a JSON object saying whether it went through, except a pack archive.
void check_api_answer(const HttpAnswer& answer) {
    if (answer.status < 100 || answer.status > 599) std::abort();
    if (answer.content_type != "application/json") return;
    // With exceptions off, malformed text parses to a discarded value, which is no object, so it
    // ends in the abort below instead of a throw.
    const auto doc = nlohmann::json::parse(answer.body, nullptr, false);
    if (!doc.is_object() || !doc.contains("ok") || !doc["ok"].is_boolean()) std::abort();
    if (!doc["ok"].get<bool>() && !(doc.contains("error") && doc["error"].is_string())) std::abort();
}

// The checkout a purchase answer links to, or "".
std::string checkout_of(const HttpAnswer& answer) {
    // Takes the hex digits behind the first checkout link in the body: "/quarrow/checkout/3fa9"
    // followed by a quote gives "3fa9".
    const std::size_t at = answer.body.find(CHECKOUT);
    if (at == std::string::npos) return std::string();
    std::string id;
    for (std::size_t i = at + CHECKOUT.size(); i < answer.body.size() && hex_value(answer.body[i]) >= 0; ++i)
        id += answer.body[i];
    return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and kept for later ones, so what one run stores is still there in
    // the next.
    static Service service;
    const std::string token_a = service.session(service.user_a);
    const std::string token_b = service.session(service.user_b);
    // Empty until an answer links to a checkout, so "$CHECKOUT" vanishes from requests before
    // that.
    std::string checkout;

    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t n = 0; n < MAX_REQUESTS && !input.empty(); ++n) {
        const std::size_t end = input.find(SEPARATOR);
        std::string text(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + SEPARATOR.size());
        // Replaced in the whole request, so the placeholders work in the path, the query, the
        // authorization and the body. This must be done before the views below are taken, since it
        // can reallocate `text`.
        replace_all(text, "$A", token_a);
        replace_all(text, "$B", token_b);
        replace_all(text, "$CHECKOUT", checkout);

        std::string_view part = text;
        std::string_view line = take_line(part);
        // A line without a blank is all method; its target and path are empty, and route() answers
        // with not_found.
        const std::size_t blank = line.find(' ');
        const std::string method(line.substr(0, blank));
        const std::string_view target = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        const std::size_t mark = target.find('?');
        const std::string path(target.substr(0, mark));
        const std::string query(mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1));
        const std::string authorization(take_line(part));

        const HttpAnswer answer = service.route(method, path, query, authorization, std::string(part));
        if (path.rfind(API_BASE, 0) == 0) check_api_answer(answer);
        // An answer without a link keeps the earlier checkout, so a purchase can be followed by
        // several requests that view or pay it.
        if (const std::string id = checkout_of(answer); !id.empty()) checkout = id;
    }
    return 0;
}
