#include "apps/quarrow_devserver/storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow {

namespace {

// These are the tables as they stood before version 2. A new file gets them first and then runs
// migrate_to_2 like an old one, so last_used_at must not be added to sessions here: the ALTER
// TABLE would then fail on a column that already exists. A null paid_at marks a checkout as
// unpaid.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  username TEXT NOT NULL,
  display_name TEXT NOT NULL,
  birthdate TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  token_digest TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device_id TEXT NOT NULL DEFAULT '',
  device_name TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS owned_packs (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  pack_slug TEXT NOT NULL,
  acquired_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, pack_slug)
);
CREATE TABLE IF NOT EXISTS checkouts (
  id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  pack_slug TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  paid_at INTEGER
);
CREATE TABLE IF NOT EXISTS saves (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  app_slug TEXT NOT NULL,
  save_json TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, app_slug)
);
)sql";

// Version 2: sessions lapse after a time without use. When a session was last used before is not
// known, so each counts as used when the migration runs; created_at would end at once every
// session older than a lifetime, however recently it was used.
std::string migrate_to_2(std::int64_t now) {
  // SQLite accepts a new NOT NULL column only with a default that is not null, hence DEFAULT 0;
  // the UPDATE then replaces that 0 in the existing rows. Setting user_version in the same script
  // keeps the step from running a second time.
  return "ALTER TABLE sessions ADD COLUMN last_used_at INTEGER NOT NULL DEFAULT 0;"
         "UPDATE sessions SET last_used_at = " + std::to_string(now) + ";"
         "PRAGMA user_version = 2;";
}

// One use of a prepared statement; parameters are bound by position from 1. Bound texts must
// outlive step(). The statement is reset for its next use on destruction.
class Statement {
 public:
  // A null statement, as prepared() returns on failure, is accepted: binds then do nothing, step()
  // gives SQLITE_ERROR and run() gives false, so callers need no check of their own.
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt), ok_(stmt != nullptr) {}
  ~Statement() {
    if (stmt_ == nullptr) return;
    // The statement stays in the cache after this object is gone. Without the reset it could keep
    // its read open, and clearing the bindings drops pointers to texts the caller may be about to
    // free.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Each bind takes the next position, so the order of the chained calls must match the question
  // marks in the SQL. The first failure sticks in ok_ and turns the later binds and the step into
  // errors. SQLITE_STATIC makes SQLite keep the caller's pointer instead of a copy.
  Statement& bind(const std::string& text) {
    if (ok_) {
      ok_ = sqlite3_bind_text(stmt_, ++index_, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) ==
            SQLITE_OK;
    }
    return *this;
  }
  Statement& bind(std::int64_t value) {
    if (ok_) ok_ = sqlite3_bind_int64(stmt_, ++index_, value) == SQLITE_OK;
    return *this;
  }

  // SQLITE_ROW, SQLITE_DONE, or an error code.
  int step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  // For statements that return no rows. DONE says only that the statement finished, so an UPDATE
  // or DELETE that matched nothing is true as well.
  bool run() { return step() == SQLITE_DONE; }

  // Columns count from 0, unlike the parameters. The text is fetched before its length because
  // fetching may convert the value and so change its byte count. The result is a copy that
  // survives the reset; a NULL column becomes an empty string.
  std::string text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data == nullptr ? std::string() : std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  bool is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int index_ = 0;
  bool ok_ = false;
};

// Created owner-only before SQLite touches it; SQLite gives its journal the same mode.
bool create_private_file(const std::string& path, std::string& error) {
  // Without O_TRUNC an existing database keeps its content.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  // The mode given to open applies only to a file it creates, so an existing one is narrowed here.
  // The descriptor is closed before SQLite opens the file, since closing any descriptor of a file
  // drops the POSIX locks the process holds on it.
  const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  ::close(fd);
  if (!ok) error = "cannot restrict " + path;
  return ok;
}

// Reads by position: both user queries must select id, email, username, display_name, birthdate
// and password_hash in this order.
UserRecord read_user(const Statement& row) {
  UserRecord user;
  user.id = row.integer(0);
  user.email = row.text(1);
  user.username = row.text(2);
  user.display_name = row.text(3);
  user.birthdate = row.text(4);
  user.password_hash = row.text(5);
  return user;
}

}  // namespace

std::int64_t now_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::unique_ptr<Storage> Storage::open(const std::string& folder, std::int64_t token_lifetime, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot create " + folder + ": " + ec.message();
    return nullptr;
  }
  const std::string path = folder + "/" + FILE_NAME;
  if (!create_private_file(path, error)) return nullptr;
  sqlite3* db = nullptr;
  // SQLITE_OPEN_CREATE is left out because create_private_file has already made the file; SQLite
  // takes the empty file as a new database.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the message and has to be closed.
    // It is null only when memory ran out, and closing null does nothing.
    error = "cannot open " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  // From here the Storage owns the connection, so the early return below closes it through the
  // destructor.
  std::unique_ptr<Storage> storage(new Storage(db, token_lifetime));
  sqlite3_busy_timeout(db, 5000);
  char* message = nullptr;
  // WAL with NORMAL sync: a commit is an append to the log, synced at checkpoints; a power cut
  // may lose the last commits but never corrupts the file. The service is the database's only
  // user, so it holds the lock throughout and spares every transaction its file locking.
  // The schema and its migration commit together or not at all: a half-done migration would leave
  // a file that no later start could migrate again.
  std::string setup = std::string("PRAGMA foreign_keys = ON; PRAGMA locking_mode = EXCLUSIVE; "
                                  "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; BEGIN IMMEDIATE;") +
                      SCHEMA;
  int version = 0;
  // A file that has never been migrated reports 0, which is also the value version starts with.
  sqlite3_exec(
      db, "PRAGMA user_version",
      [](void* out, int, char** values, char**) {
        *static_cast<int*>(out) = values[0] != nullptr ? std::atoi(values[0]) : 0;
        return 0;
      },
      &version, nullptr);
  // A new file reads 0 and is migrated; at the next start it reads 2, and the script only confirms
  // that the tables exist.
  if (version < 2) setup += migrate_to_2(now_seconds());
  setup += "COMMIT;";
  // Execution stops at the first statement that fails, so COMMIT is not reached; closing the
  // connection then rolls the open transaction back.
  if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    error = std::string("cannot set up the database: ") + (message != nullptr ? message : "unknown error");
    sqlite3_free(message);
    return nullptr;
  }
  return storage;
}

Storage::~Storage() {
  // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
  // ones.
  for (const auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

// The map compares the pointer, not the characters, so callers must pass string literals, which
// live as long as the program. A temporary buffer could be reused at the same address for other
// SQL and get the wrong statement. Call it with mutex_ held. A failed prepare is not cached and is
// tried again at the next call.
sqlite3_stmt* Storage::prepared(const char* sql) {
  const auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) return nullptr;
  statements_.emplace(sql, stmt);
  return stmt;
}

void Storage::checkpoint() {
  std::lock_guard lock(mutex_);
  // TRUNCATE also cuts the log file to zero length once its content has been moved.
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

Storage::Insert Storage::insert_user(UserRecord& user) {
  std::lock_guard lock(mutex_);
  Statement insert(prepared("INSERT INTO users (email, username, display_name, birthdate, password_hash, created_at) "
                   "VALUES (?, ?, ?, ?, ?, ?)"));
  insert.bind(user.email).bind(user.username).bind(user.display_name).bind(user.birthdate).bind(user.password_hash)
      .bind(now_seconds());
  const int rc = insert.step();
  // The low byte is the primary result code, so this also holds for extended codes: a UNIQUE
  // violation is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT. The column that can collide is
  // email, as SQLite picks the id.
  if ((rc & 0xff) == SQLITE_CONSTRAINT) return Insert::duplicate;
  if (rc != SQLITE_DONE) return Insert::failed;
  // The row id belongs to the connection's latest insert, so it must be read before mutex_ is
  // released.
  user.id = sqlite3_last_insert_rowid(db_);
  return Insert::ok;
}

std::optional<UserRecord> Storage::find_user_by_email(const std::string& email) {
  std::lock_guard lock(mutex_);
  Statement query(prepared("SELECT id, email, username, display_name, birthdate, password_hash FROM users WHERE email = ?"));
  query.bind(email);
  if (query.step() != SQLITE_ROW) return std::nullopt;
  return read_user(query);
}

std::optional<UserRecord> Storage::find_user(std::int64_t id) {
  std::lock_guard lock(mutex_);
  Statement query(prepared("SELECT id, email, username, display_name, birthdate, password_hash FROM users WHERE id = ?"));
  query.bind(id);
  if (query.step() != SQLITE_ROW) return std::nullopt;
  return read_user(query);
}

bool Storage::insert_session(const std::string& token_digest, std::int64_t user_id, const std::string& device_id,
                             const std::string& device_name, std::int64_t now) {
  std::lock_guard lock(mutex_);
  // Sign-ins are rare, so they clear away the sessions that have lapsed.
  Statement purge(prepared("DELETE FROM sessions WHERE last_used_at <= ?"));
  // Uses the same boundary as session_user: a session unused for exactly the lifetime is gone. The
  // outcome of the purge does not affect the sign-in.
  purge.bind(now - token_lifetime_).run();
  Statement insert(prepared("INSERT INTO sessions (token_digest, user_id, device_id, device_name, created_at, "
                            "last_used_at) VALUES (?, ?, ?, ?, ?, ?)"));
  insert.bind(token_digest).bind(user_id).bind(device_id).bind(device_name).bind(now).bind(now);
  // False also for a digest already stored or a user_id that is not in users, as foreign keys are
  // enforced.
  return insert.run();
}

std::optional<std::int64_t> Storage::session_user(const std::string& token_digest, std::int64_t now) {
  std::lock_guard lock(mutex_);
  std::int64_t user_id = 0;
  std::int64_t last_used = 0;
  {
    // The values are copied out and the query is reset at the end of this block, before the same
    // row is deleted or updated.
    Statement query(prepared("SELECT user_id, last_used_at FROM sessions WHERE token_digest = ?"));
    query.bind(token_digest);
    if (query.step() != SQLITE_ROW) return std::nullopt;
    user_id = query.integer(0);
    last_used = query.integer(1);
  }
  if (now - last_used >= token_lifetime_) {
    Statement remove(prepared("DELETE FROM sessions WHERE token_digest = ?"));
    remove.bind(token_digest).run();
    return std::nullopt;
  }
  // Recorded coarsely, so a busy client does not turn every read into a write.
  const std::int64_t step = std::min<std::int64_t>(3600, token_lifetime_ / 16);
  // With a lifetime of 86400 the step is min(3600, 5400) = 3600, with 1600 it is 100, and below 16
  // it is 0, so every use writes. The stored time may lag the real last use by just under one
  // step, and the session then lapses that much sooner. A failed update still lets the user in.
  if (now - last_used >= step) {
    Statement touch(prepared("UPDATE sessions SET last_used_at = ? WHERE token_digest = ?"));
    touch.bind(now).bind(token_digest).run();
  }
  return user_id;
}

bool Storage::delete_session(const std::string& token_digest) {
  std::lock_guard lock(mutex_);
  Statement remove(prepared("DELETE FROM sessions WHERE token_digest = ?"));
  remove.bind(token_digest);
  return remove.run();
}

// The caller holds mutex_, which cannot be locked twice by one thread; complete_checkout needs
// this form inside its transaction. OR IGNORE keeps the first acquired_at of a pack already owned,
// but an unknown user still fails on the foreign key.
bool Storage::add_owned_pack_locked(std::int64_t user_id, const std::string& slug) {
  Statement insert(prepared("INSERT OR IGNORE INTO owned_packs (user_id, pack_slug, acquired_at) VALUES (?, ?, ?)"));
  insert.bind(user_id).bind(slug).bind(now_seconds());
  return insert.run();
}

bool Storage::add_owned_pack(std::int64_t user_id, const std::string& slug) {
  std::lock_guard lock(mutex_);
  return add_owned_pack_locked(user_id, slug);
}

bool Storage::owns_pack(std::int64_t user_id, const std::string& slug, bool& owned) {
  std::lock_guard lock(mutex_);
  Statement query(prepared("SELECT 1 FROM owned_packs WHERE user_id = ? AND pack_slug = ?"));
  query.bind(user_id).bind(slug);
  const int rc = query.step();
  // A row means owned and DONE means not owned; any other code is a failure.
  owned = rc == SQLITE_ROW;
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Storage::owned_packs(std::int64_t user_id, std::vector<std::string>& slugs) {
  std::lock_guard lock(mutex_);
  Statement query(prepared("SELECT pack_slug FROM owned_packs WHERE user_id = ? ORDER BY pack_slug"));
  query.bind(user_id);
  // Old content is dropped even if the query then fails, and a failure midway leaves the slugs
  // read so far.
  slugs.clear();
  int rc = SQLITE_ROW;
  while ((rc = query.step()) == SQLITE_ROW) slugs.push_back(query.text(0));
  return rc == SQLITE_DONE;
}

bool Storage::insert_checkout(const CheckoutRecord& checkout) {
  std::lock_guard lock(mutex_);
  // paid_at is left out and so starts as NULL; the record's own paid flag is not read.
  Statement insert(prepared("INSERT INTO checkouts (id, user_id, pack_slug, created_at) VALUES (?, ?, ?, ?)"));
  insert.bind(checkout.id).bind(checkout.user_id).bind(checkout.pack_slug).bind(now_seconds());
  return insert.run();
}

std::optional<CheckoutRecord> Storage::find_checkout(const std::string& id) {
  std::lock_guard lock(mutex_);
  Statement query(prepared("SELECT id, user_id, pack_slug, paid_at FROM checkouts WHERE id = ?"));
  query.bind(id);
  if (query.step() != SQLITE_ROW) return std::nullopt;
  return CheckoutRecord{query.text(0), query.integer(1), query.text(2), !query.is_null(3)};
}

bool Storage::complete_checkout(const CheckoutRecord& checkout) {
  std::lock_guard lock(mutex_);
  // IMMEDIATE takes the write lock at once, so a busy database is noticed before anything has
  // changed.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  // COALESCE keeps the first payment time when a checkout is completed again.
  Statement mark(prepared("UPDATE checkouts SET paid_at = COALESCE(paid_at, ?) WHERE id = ?"));
  mark.bind(now_seconds()).bind(checkout.id);
  // The pack is added only if the mark succeeded; a failure in either sends both to ROLLBACK.
  const bool ok = mark.run() && add_owned_pack_locked(checkout.user_id, checkout.pack_slug);
  sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

Storage::Save Storage::put_save(std::int64_t user_id, const std::string& app_slug, const std::string& save_json,
                               std::size_t quota_bytes) {
  std::lock_guard lock(mutex_);
  std::int64_t others = 0;
  {
    // The save about to be replaced is left out, since its old size will be freed. The cast to
    // BLOB makes length count bytes rather than characters, to match save_json.size(); COALESCE
    // gives 0 when there are no other saves.
    Statement sum(prepared("SELECT COALESCE(SUM(length(CAST(save_json AS BLOB))), 0) FROM saves "
                           "WHERE user_id = ? AND app_slug <> ?"));
    sum.bind(user_id).bind(app_slug);
    if (sum.step() != SQLITE_ROW) return Save::failed;
    others = sum.integer(0);
  }
  // Reaching the quota exactly is allowed: with a quota of 1000 and 600 bytes in other saves, 400
  // bytes fit and 401 are refused.
  if (static_cast<std::size_t>(others) + save_json.size() > quota_bytes) return Save::over_quota;
  Statement upsert(prepared("INSERT INTO saves (user_id, app_slug, save_json, updated_at) VALUES (?, ?, ?, ?) "
                   "ON CONFLICT (user_id, app_slug) DO UPDATE SET save_json = excluded.save_json, "
                   "updated_at = excluded.updated_at"));
  upsert.bind(user_id).bind(app_slug).bind(save_json).bind(now_seconds());
  return upsert.run() ? Save::ok : Save::failed;
}

bool Storage::get_save(std::int64_t user_id, const std::string& app_slug, std::optional<std::string>& save_json) {
  std::lock_guard lock(mutex_);
  Statement query(prepared("SELECT save_json FROM saves WHERE user_id = ? AND app_slug = ?"));
  query.bind(user_id).bind(app_slug);
  const int rc = query.step();
  // Cleared first, so a value from an earlier call cannot pass for this user's save.
  save_json.reset();
  if (rc == SQLITE_ROW) save_json = query.text(0);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

}  // namespace quarrow
