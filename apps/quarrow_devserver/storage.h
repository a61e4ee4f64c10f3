#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quarrow {

// The service's clock: seconds since the epoch.
std::int64_t now_seconds();

struct UserRecord {
  std::int64_t id = 0;
  std::string email;  // lower case
  std::string username;
  std::string display_name;
  std::string birthdate;  // YYYY-MM-DD or empty
  std::string password_hash;
};

struct CheckoutRecord {
  std::string id;
  std::int64_t user_id = 0;
  std::string pack_slug;
  bool paid = false;
};

// The service's SQLite database: accounts, sessions, owned packs, checkouts and saves. Every
// statement is prepared once, with bound parameters; one connection in WAL mode, serialised by a
// mutex held for one statement (or one transaction) at a time, serves all request threads. Session
// tokens are stored only as digests, and lapse when unused for the token lifetime.
class Storage {
 public:
  enum class Insert { ok, duplicate, failed };
  enum class Save { ok, over_quota, failed };

  // Opens or creates `folder`/quarrow.sqlite (owner-only) with its schema; sessions last
  // `token_lifetime` seconds after their last use. Null with a reason in `error` when that fails.
  static std::unique_ptr<Storage> open(const std::string& folder, std::int64_t token_lifetime, std::string& error);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  static constexpr const char* FILE_NAME = "quarrow.sqlite";

  Insert insert_user(UserRecord& user);  // sets user.id
  std::optional<UserRecord> find_user_by_email(const std::string& email);
  std::optional<UserRecord> find_user(std::int64_t id);

  // Times are seconds since the epoch.
  bool insert_session(const std::string& token_digest, std::int64_t user_id, const std::string& device_id,
                      const std::string& device_name, std::int64_t now);
  // The session's user while the session is live; a use extends it. A lapsed session is removed.
  std::optional<std::int64_t> session_user(const std::string& token_digest, std::int64_t now);
  bool delete_session(const std::string& token_digest);

  bool add_owned_pack(std::int64_t user_id, const std::string& slug);  // owning twice is fine
  // False on a database failure; `owned` is then unreliable.
  bool owns_pack(std::int64_t user_id, const std::string& slug, bool& owned);
  bool owned_packs(std::int64_t user_id, std::vector<std::string>& slugs);

  bool insert_checkout(const CheckoutRecord& checkout);
  std::optional<CheckoutRecord> find_checkout(const std::string& id);
  // Marks the checkout paid and gives its pack to its user, both or neither.
  bool complete_checkout(const CheckoutRecord& checkout);

  // Refused when the account's saves together would pass `quota_bytes`.
  Save put_save(std::int64_t user_id, const std::string& app_slug, const std::string& save_json,
                std::size_t quota_bytes);
  // False on a database failure; `save_json` without a value means the user has no save.
  bool get_save(std::int64_t user_id, const std::string& app_slug, std::optional<std::string>& save_json);

  // Moves what the write-ahead log holds into the database file.
  void checkpoint();

 private:
  Storage(sqlite3* db, std::int64_t token_lifetime) : db_(db), token_lifetime_(token_lifetime) {}
  bool add_owned_pack_locked(std::int64_t user_id, const std::string& slug);
  // The statement for that SQL text, prepared on first use; null when it cannot be prepared.
  sqlite3_stmt* prepared(const char* sql);

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
  std::int64_t token_lifetime_;
};

}  // namespace quarrow
