/*
 * Answers the store's JSON calls: accounts, sessions, pack listing and purchase, pack downloads
 * and saved games. handle picks an entry of ROUTES by path and method, turns a bearer token into a
 * Caller and runs the handler with it. The handler checks its input, works through Storage and the
 * catalogue, and ends in ok or error. Handlers marked Auth::required use caller without a null
 * check, so they depend on their entry in the table. The object holds no state of a single
 * request; what must last between calls goes through Storage.
 */
#include "apps/quarrow_devserver/api_routes.h"

#include "apps/quarrow_devserver/calendar_date.h"
#include "apps/quarrow_devserver/credentials.h"
#include "apps/quarrow_devserver/pack_archive.h"
#include "apps/quarrow_devserver/pack_catalog.h"
#include "apps/quarrow_devserver/server_config.h"
#include "apps/quarrow_devserver/storage.h"
#include "engine/io/json_nesting.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quarrow {

using Json = nlohmann::ordered_json;

// Pack routes serve this one app's catalogue.
constexpr const char* APP_SLUG = "kelbix";
// Applies to device_id and device_name one by one, counted in bytes rather than characters.
constexpr std::size_t MAX_DEVICE_FIELD_BYTES = 200;
// Counted in code points, so a name in a non-Latin script may take several times as many bytes.
constexpr std::size_t MAX_NAME_CHARACTERS = 64;
constexpr std::size_t MIN_PASSWORD_CHARACTERS = 8;
// Bounds the input handed to the password hash, at registration and at login alike.
constexpr std::size_t MAX_PASSWORD_BYTES = 1024;
// 32 random bytes become 64 hex digits, the exact length bearer_token accepts; changing this makes
// tokens issued earlier fail that test.
constexpr std::size_t TOKEN_BYTES = 32;
constexpr std::size_t CHECKOUT_ID_BYTES = 16;

// The signed-in user of one request. It lives on the stack of handle, so a handler must not keep
// the pointer. The digest is kept beside the user because logout needs it to find the session to
// delete.
struct ApiRoutes::Caller {
  UserRecord user;
  std::string token_digest;
};

// Unknown packs answer 400 and packs one may not have 403, never 404: a client in clean-URL mode
// takes 404 and 405 to mean the server does not understand clean URLs.
const ApiRoutes::Route ApiRoutes::ROUTES[] = {
    {"GET", "/health", &ApiRoutes::health, Auth::none},
    {"POST", "/auth/register", &ApiRoutes::register_user, Auth::none},
    {"POST", "/auth/login", &ApiRoutes::login, Auth::none},
    {"POST", "/auth/logout", &ApiRoutes::logout, Auth::required},
    {"GET", "/me/library", &ApiRoutes::library, Auth::required},
    {"GET", "/packs", &ApiRoutes::packs, Auth::optional},
    {"POST", "/purchase/pack", &ApiRoutes::purchase, Auth::required},
    {"GET", "/download/pack", &ApiRoutes::download, Auth::required},
    {"GET", "/save", &ApiRoutes::get_save, Auth::required},
    {"POST", "/save", &ApiRoutes::put_save, Auth::required},
};

namespace {

// Compact output with no indentation. With the replace handler, bytes that are not valid UTF-8
// become U+FFFD; the default handler would throw while the answer is being built.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Puts "ok" first and merges the fields after it, in their given order, because Json is the
// ordered variant. A field itself named "ok" would overwrite the true.
HttpAnswer ok(Json fields = Json::object()) {
  Json answer = {{"ok", true}};
  answer.update(fields);
  return HttpAnswer{200, "application/json", dump(answer), {}};
}

HttpAnswer storage_failed() { return ApiRoutes::error(500, "Storage error"); }

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Text of nothing but blanks ends here as "", so the search for the last character below is sure
  // to find one.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Changes only A to Z, independent of the locale; bytes of multi-byte characters pass through
// unchanged.
std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Code points of valid UTF-8 (the JSON parser has checked it).
std::size_t character_count(const std::string& text) {
  // Continuation bytes have the form 10xxxxxx and are skipped, so each character counts once, at
  // its lead byte: "é" is the bytes C3 A9 and counts as 1.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool has_control(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters in the comparison below without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// A plain syntax check that expects lower-case input, since the domain test refuses capitals.
// Quoted local parts and non-ASCII addresses are refused too.
bool is_valid_email(const std::string& email) {
  if (email.size() < 3 || email.size() > 254) return false;
  const auto at = email.find('@');
  // The index of the "@" equals the length of the part before it, so this demands 1 to 64
  // characters there and exactly one "@" in the whole.
  if (at == std::string::npos || at == 0 || at > 64 || email.find('@', at + 1) != std::string::npos) return false;
  const std::string local = email.substr(0, at);
  const std::string domain = email.substr(at + 1);
  const bool local_ok = std::all_of(local.begin(), local.end(), [](char c) {
    return c > ' ' && c < 0x7F && std::string_view("\"(),:;<>[\\]").find(c) == std::string_view::npos;
  });
  const bool domain_ok = std::all_of(domain.begin(), domain.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
  // The search for a dot must come before front() and back(): it fails on an empty domain, as in
  // "ab@", and so keeps them from being called on an empty string.
  return local_ok && domain_ok && domain.find('.') != std::string::npos && domain.front() != '.' &&
         domain.back() != '.' && domain.front() != '-' && domain.find("..") == std::string::npos;
}

bool is_valid_name(const std::string& name, bool allow_spaces) {
  const std::size_t count = character_count(name);
  if (count == 0 || count > MAX_NAME_CHARACTERS || has_control(name)) return false;
  return allow_spaces || name.find(' ') == std::string::npos;
}

// Parses a request body that must be one JSON object. Nesting is bounded first: dumping and freeing
// a parsed value recurse once per level.
std::optional<HttpAnswer> parse_object(const std::string& body, Json& out) {
  // This scan has to precede the parse, as a deeply nested value would already exist by the time
  // its depth could be measured.
  if (!engine::json_nesting_within(body)) {
    return ApiRoutes::error(400, "JSON nested deeper than " + std::to_string(engine::JSON_MAX_DEPTH) + " levels");
  }
  // With exceptions turned off, a syntax error gives a discarded value, which the next line turns
  // into a 400.
  out = Json::parse(body, nullptr, false);
  if (out.is_discarded()) return ApiRoutes::error(400, "Invalid JSON body");
  if (!out.is_object()) return ApiRoutes::error(400, "JSON body must be an object");
  return std::nullopt;
}

// A text member; missing gives "". A member of another type is an error.
std::optional<HttpAnswer> text_member(const Json& object, const char* key, std::string& out) {
  // Clearing first means that a missing or null member leaves "" and not an earlier value; callers
  // then test for empty where the member is required.
  out.clear();
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return ApiRoutes::error(400, std::string(key) + " must be a text");
  out = it->get<std::string>();
  return std::nullopt;
}

using TextField = std::pair<const char*, std::string*>;

// With a repeated key one of its values is returned; a missing key and an empty value look the
// same to the caller.
std::string query_value(const ApiRequest& request, const char* key) {
  const auto it = request.query.find(key);
  return it == request.query.end() ? std::string() : it->second;
}

Json user_json(const UserRecord& user) {
  return Json{{"email", user.email}, {"display_name", user.display_name}, {"username", user.username}};
}

Json pack_json(const PackInfo& pack, bool owned, bool age_allowed) {
  return Json{{"slug", pack.slug},
              {"title", pack.title},
              {"price_label", pack.price_label},
              {"owned", owned},
              {"age_allowed", age_allowed},
              {"min_age", pack.min_age},
              {"image_count", pack.images.size()}};
}

// The short form of a pack for purchase answers, where the client needs only to tell which pack is
// meant.
Json pack_ref(const PackInfo& pack) { return Json{{"slug", pack.slug}, {"title", pack.title}}; }

// The scheme matches in any case, but the token must be exactly 64 lower-case hex digits, the form
// random_hex produces. Anything else is refused here, before a digest is computed or the storage
// is asked.
std::optional<std::string> bearer_token(const std::string& header) {
  constexpr std::string_view SCHEME = "bearer ";
  if (header.size() <= SCHEME.size() || lower_ascii(header.substr(0, SCHEME.size())) != SCHEME) return std::nullopt;
  std::string token = trim(header.substr(SCHEME.size()));
  const bool hex = token.size() == TOKEN_BYTES * 2 && std::all_of(token.begin(), token.end(), [](char c) {
                     return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                   });
  if (!hex) return std::nullopt;
  return token;
}

}  // namespace

// Storage, catalogue and credentials are held by reference and must outlive this object. The app
// list and quota are copied, so config is needed only during the call.
ApiRoutes::ApiRoutes(Storage& storage, const PackCatalog& catalog, const Credentials& credentials,
                     const ServerConfig& config)
    : storage_(storage),
      catalog_(catalog),
      credentials_(credentials),
      app_slugs_(config.app_slugs),
      save_quota_bytes_(config.save_quota_bytes) {}

HttpAnswer ApiRoutes::error(int status, const std::string& message) {
  return HttpAnswer{status, "application/json", dump(Json{{"ok", false}, {"error", message}}), {}};
}

bool ApiRoutes::age_allowed(const std::string& birthdate, const PackInfo& pack) {
  if (pack.min_age <= 0) return true;
  // An empty or malformed birthdate does not parse and so gives false. Someone born 2010-06-15 is
  // still 15 on 2026-06-14, and a pack with min_age 16 opens to them the next day, by UTC.
  const auto born = CalendarDate::parse(birthdate);
  return born && born->years_until(CalendarDate::today_utc()) >= pack.min_age;
}

// Finds the route, then the caller, then runs the handler. Path and method are settled before the
// token is looked at, so an unknown route gives 404 and a wrong method 405 even when the token is
// bad.
HttpAnswer ApiRoutes::handle(const ApiRequest& request) const {
  // A route given as a query value may lack its leading slash: "me/library" becomes "/me/library",
  // as in the table.
  std::string route = request.route.empty() || request.route[0] != '/' ? "/" + request.route : request.route;
  // HEAD runs the GET handler and gets its full answer, body included, from here.
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  const Route* match = nullptr;
  std::string allowed;
  for (const Route& candidate : ROUTES) {
    if (route != candidate.path) continue;
    // Gathers the methods of each entry with this path, for the Allow header: "/save" gives "GET,
    // POST". An empty result means that no entry has the path, which tells 404 from 405.
    allowed += allowed.empty() ? candidate.method : std::string(", ") + candidate.method;
    if (method == candidate.method) match = &candidate;
  }
  if (allowed.empty()) return error(404, "Unknown route");
  if (match == nullptr) {
    HttpAnswer answer = error(405, "Method not allowed");
    answer.headers.emplace_back("Allow", allowed);
    return answer;
  }

  std::optional<Caller> caller;
  // A route with optional sign-in still answers 401 when a token is sent but does not hold; it is
  // not quietly treated as anonymous. Routes with Auth::none ignore the header.
  if (match->auth != Auth::none && !request.authorization.empty()) {
    const auto token = bearer_token(request.authorization);
    if (!token) return error(401, "Invalid or expired token");
    Caller found;
    // Sessions are stored under the digest of their token, so the lookup needs the same digest.
    found.token_digest = Credentials::digest_hex(*token);
    const auto user_id = storage_.session_user(found.token_digest, now_seconds());
    auto user = user_id ? storage_.find_user(*user_id) : std::nullopt;
    // Covers both a session that was not found and a session whose user was not found, with one
    // and the same answer.
    if (!user) return error(401, "Invalid or expired token");
    found.user = std::move(*user);
    caller = std::move(found);
  }
  // Reached without a caller only when no Authorization header came, since a bad one has already
  // returned.
  if (match->auth == Auth::required && !caller) return error(401, "Authentication required");
  return (this->*match->handler)(request, caller ? &*caller : nullptr);
}

HttpAnswer ApiRoutes::health(const ApiRequest&, const Caller*) const {
  return ok({{"service", "quarrow"}, {"time", now_seconds()}});
}

// Cheap checks come first: JSON shape, member types, then the rules for each field. The password
// is hashed only after all of them pass, because hashing is slow on purpose. A successful
// registration also signs the user in.
HttpAnswer ApiRoutes::register_user(const ApiRequest& request, const Caller*) const {
  Json body;
  if (auto bad = parse_object(request.body, body)) return *bad;
  std::string email, username, display_name, birthdate, password, device_id, device_name;
  const TextField fields[] = {{"email", &email},         {"username", &username}, {"display_name", &display_name},
                              {"birthdate", &birthdate}, {"password", &password}, {"device_id", &device_id},
                              {"device_name", &device_name}};
  for (auto [key, out] : fields) {
    if (auto bad = text_member(body, key, *out)) return *bad;
  }
  email = lower_ascii(trim(email));
  username = trim(username);
  display_name = trim(display_name);
  birthdate = trim(birthdate);
  if (!is_valid_email(email)) return error(400, "Enter a valid email address");
  if (!is_valid_name(username, false)) return error(400, "Enter a user name of 1 to 64 characters without spaces");
  if (!is_valid_name(display_name, true)) return error(400, "Enter a display name of 1 to 64 characters");
  // The minimum counts characters and the maximum bytes: eight times "é" is 16 bytes and long
  // enough.
  if (character_count(password) < MIN_PASSWORD_CHARACTERS || password.size() > MAX_PASSWORD_BYTES) {
    return error(400, "Use a password of at least 8 characters");
  }
  // The birthdate is optional. Without one the account works, but age_allowed refuses it packs
  // with an age limit.
  if (!birthdate.empty()) {
    const auto born = CalendarDate::parse(birthdate);
    // The test for a failed parse must stay first, as the other two read the parsed date. A
    // birthdate of today is accepted.
    if (!born || born->year < 1900 || *born > CalendarDate::today_utc()) {
      return error(400, "Enter the birthdate as YYYY-MM-DD");
    }
  }
  if (device_id.size() > MAX_DEVICE_FIELD_BYTES || device_name.size() > MAX_DEVICE_FIELD_BYTES) {
    return error(400, "Device details too long");
  }

  UserRecord user;
  user.email = email;
  user.username = username;
  user.display_name = display_name;
  user.birthdate = birthdate;
  auto hash = credentials_.hash_password(password);
  if (!hash) return error(500, "Could not hash the password");
  user.password_hash = std::move(*hash);
  // The insert itself reports a duplicate email; there is no lookup beforehand whose result could
  // be outdated by the time of the insert.
  switch (storage_.insert_user(user)) {
    case Storage::Insert::ok:
      break;
    case Storage::Insert::duplicate:
      return error(409, "An account with this email already exists");
    case Storage::Insert::failed:
      return storage_failed();
  }
  return signed_in(user, device_id, device_name);
}

// Checks sizes before any hashing, then looks the user up by the normalised email and verifies the
// password against the stored hash.
HttpAnswer ApiRoutes::login(const ApiRequest& request, const Caller*) const {
  Json body;
  if (auto bad = parse_object(request.body, body)) return *bad;
  std::string email, password, device_id, device_name;
  const TextField fields[] = {
      {"email", &email}, {"password", &password}, {"device_id", &device_id}, {"device_name", &device_name}};
  for (auto [key, out] : fields) {
    if (auto bad = text_member(body, key, *out)) return *bad;
  }
  email = lower_ascii(trim(email));
  if (email.empty() || password.empty()) return error(400, "Email and password required");
  if (password.size() > MAX_PASSWORD_BYTES || device_id.size() > MAX_DEVICE_FIELD_BYTES ||
      device_name.size() > MAX_DEVICE_FIELD_BYTES) {
    return error(400, "Request fields too long");
  }
  const auto user = storage_.find_user_by_email(email);
  if (!user) {
    credentials_.verify_dummy(password);
    // The same status and text as for a wrong password, so the answer does not tell which emails
    // have an account.
    return error(401, "Invalid email or password");
  }
  if (!credentials_.verify_password(user->password_hash, password)) return error(401, "Invalid email or password");
  return signed_in(*user, device_id, device_name);
}

// Shared end of register_user and login. The answer is the one place where the token itself
// appears; Storage receives its digest, so a lost token cannot be read back and the user has to
// sign in again.
HttpAnswer ApiRoutes::signed_in(const UserRecord& user, const std::string& device_id,
                                const std::string& device_name) const {
  const std::string token = Credentials::random_hex(TOKEN_BYTES);
  if (!storage_.insert_session(Credentials::digest_hex(token), user.id, device_id, device_name, now_seconds())) {
    return storage_failed();
  }
  return ok({{"token", token}, {"user", user_json(user)}});
}

HttpAnswer ApiRoutes::logout(const ApiRequest&, const Caller* caller) const {
  // Ends the session this request came with, found by the digest that handle put in the caller.
  if (!storage_.delete_session(caller->token_digest)) return storage_failed();
  return ok();
}

HttpAnswer ApiRoutes::library(const ApiRequest&, const Caller* caller) const {
  std::vector<std::string> slugs;
  if (!storage_.owned_packs(caller->user.id, slugs)) return storage_failed();
  Json items = Json::array();
  for (const std::string& slug : slugs) {
    // Ownership of a pack no longer in the catalogue is kept but not listed.
    if (const PackInfo* pack = catalog_.find(slug)) {
      items.push_back(pack_json(*pack, true, age_allowed(caller->user.birthdate, *pack)));
    }
  }
  return ok({{"owned_packs", std::move(items)}});
}

// Works with or without sign-in. Anonymous callers see the same packs, with none owned and those
// with an age limit marked as not allowed. An app other than APP_SLUG gets an empty list, not an
// error.
HttpAnswer ApiRoutes::packs(const ApiRequest& request, const Caller* caller) const {
  const std::string app = query_value(request, "app");
  if (app.empty()) return error(400, "Missing app");
  std::vector<std::string> owned;
  if (caller != nullptr && !storage_.owned_packs(caller->user.id, owned)) return storage_failed();
  Json items = Json::array();
  if (app == APP_SLUG) {
    const std::string birthdate = caller != nullptr ? caller->user.birthdate : std::string();
    for (const PackInfo& pack : catalog_.packs()) {
      // A binary search needs the slugs in ascending order, so owned_packs must deliver them
      // sorted; in another order, owned packs could show up as not owned.
      const bool is_owned = std::binary_search(owned.begin(), owned.end(), pack.slug);
      items.push_back(pack_json(pack, is_owned, age_allowed(birthdate, pack)));
    }
  }
  return ok({{"app", app}, {"packs", std::move(items)}});
}

// Has three good outcomes: the pack is owned already, it is free and granted at once, or a
// checkout is opened and its address returned. Age is checked before ownership, so a user too
// young gets 403 in all three cases.
HttpAnswer ApiRoutes::purchase(const ApiRequest& request, const Caller* caller) const {
  Json body;
  if (auto bad = parse_object(request.body, body)) return *bad;
  std::string slug;
  if (auto bad = text_member(body, "pack_slug", slug)) return *bad;
  if (slug.empty()) return error(400, "Missing pack_slug");
  const PackInfo* pack = catalog_.find(slug);
  if (pack == nullptr) return error(400, "Unknown pack");
  if (!age_allowed(caller->user.birthdate, *pack)) return error(403, "This pack is not available for your age");

  bool owned = false;
  if (!storage_.owns_pack(caller->user.id, slug, owned)) return storage_failed();
  // Returning here makes a repeated purchase harmless: no second checkout is opened for a pack the
  // user has.
  if (owned) return ok({{"owned", true}, {"status", "already_owned"}, {"pack", pack_ref(*pack)}});
  if (pack->is_free()) {
    if (!storage_.add_owned_pack(caller->user.id, slug)) return storage_failed();
    return ok({{"owned", true}, {"status", "paid"}, {"pack", pack_ref(*pack)}});
  }
  // The checkout is stored before its address is handed out, so the page can find it. The pack
  // stays unowned at this point, and the answer says so.
  CheckoutRecord checkout{Credentials::random_hex(CHECKOUT_ID_BYTES), caller->user.id, slug, false};
  if (!storage_.insert_checkout(checkout)) return storage_failed();
  return ok({{"owned", false},
             {"status", "checkout"},
             {"checkout_url", request.origin + "/quarrow/checkout/" + checkout.id},
             {"pack", pack_ref(*pack)}});
}

HttpAnswer ApiRoutes::download(const ApiRequest& request, const Caller* caller) const {
  const std::string slug = query_value(request, "slug");
  if (slug.empty()) return error(400, "Missing slug");
  const PackInfo* pack = catalog_.find(slug);
  bool owned = false;
  // For an unknown slug the storage is not asked and owned stays false, so the next line returns
  // 403 before pack is dereferenced. Unknown and unowned packs thus give the same answer.
  if (pack != nullptr && !storage_.owns_pack(caller->user.id, slug, owned)) return storage_failed();
  if (!owned) return error(403, "Pack not owned");
  // Owning a pack is not enough; the age rule is applied again at each download.
  if (!age_allowed(caller->user.birthdate, *pack)) return error(403, "This pack is not available for your age");
  auto archive = PackArchive::build(*pack);
  if (!archive) return error(500, "Could not build the pack archive");
  HttpAnswer answer{200, "application/zip", std::move(*archive), {}};
  answer.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + pack->slug + ".zip\"");
  return answer;
}

// Returns the stored text as JSON inside the answer, not as a quoted string, so it has to be
// parsed again first.
HttpAnswer ApiRoutes::get_save(const ApiRequest& request, const Caller* caller) const {
  const std::string app_slug = query_value(request, "app_slug");
  if (!PackCatalog::is_plain_slug(app_slug)) return error(400, "Missing or invalid app_slug");
  std::optional<std::string> stored;
  if (!storage_.get_save(caller->user.id, app_slug, stored)) return storage_failed();
  // A user who never uploaded gets "save": null, which the game reports as no cloud save yet.
  Json save = stored && engine::json_nesting_within(*stored) ? Json::parse(*stored, nullptr, false) : Json();
  // Stored text that does not parse is reported as null, the same as no save, since a discarded
  // value must not be put into the answer.
  if (save.is_discarded()) save = nullptr;
  return ok({{"app_slug", app_slug}, {"save", std::move(save)}});
}

// Replies with the slug alone. Three separate limits apply: the nesting of the body,
// MAX_SAVE_BYTES for this save, and the account's quota, which Storage enforces.
HttpAnswer ApiRoutes::put_save(const ApiRequest& request, const Caller* caller) const {
  Json body;
  if (auto bad = parse_object(request.body, body)) return *bad;
  std::string app_slug;
  if (auto bad = text_member(body, "app_slug", app_slug)) return *bad;
  if (!PackCatalog::is_plain_slug(app_slug)) return error(400, "Missing or invalid app_slug");
  // Saves are kept only for the apps this service knows, so an account's storage stays bounded.
  if (std::find(app_slugs_.begin(), app_slugs_.end(), app_slug) == app_slugs_.end()) {
    return error(400, "Unknown app_slug");
  }
  const auto save = body.find("save");
  if (save == body.end() || !save->is_object()) return error(400, "save must be an object");
  // The save is written out again in compact form, and it is this text that is measured and
  // stored; blanks and line breaks in the request do not count towards the limit.
  const std::string text = dump(*save);
  if (text.size() > MAX_SAVE_BYTES) return error(413, "Save too large");
  switch (storage_.put_save(caller->user.id, app_slug, text, save_quota_bytes_)) {
    case Storage::Save::ok:
      break;
    case Storage::Save::over_quota:
      return error(413, "Save storage quota reached");
    case Storage::Save::failed:
      return storage_failed();
  }
  return ok({{"app_slug", app_slug}});
}

}  // namespace quarrow
