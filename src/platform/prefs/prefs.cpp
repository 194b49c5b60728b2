#include "platform/prefs/prefs.h"

#include <sqlite3.h>

#include <cassert>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <system_error>
#include <utility>

namespace zen {
namespace {

namespace fs = std::filesystem;

enum class LogLevel { Info, Warning, Error };

// TODO(lead): route through zen::Log
void LogLine(LogLevel level, const std::string& msg) {
  const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
  std::cerr << "[prefs] " << tag << ": " << msg << '\n' << std::flush;
}

constexpr const char* kFileName = "settings.db";

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value ANY NOT NULL) "
    "STRICT, WITHOUT ROWID";

// WAL with synchronous=NORMAL keeps every acknowledged commit across a killed process (the durability test
// checks this) without an fsync per write. An OS crash or power loss may still drop the last commits
// before a checkpoint; FULL would close that gap at the price of one fsync per Set.
constexpr const char* kSynchronous = "PRAGMA synchronous=NORMAL";

// Another instance of the game may hold the write lock for a moment; waiting briefly beats failing.
constexpr int kBusyTimeoutMs = 2000;

// A store failing on every call (say, a full disk) must not flood the log once per frame.
constexpr int kMaxLoggedErrors = 8;

// Keys end up in log lines; keep each line one line and short.
std::string Printable(const std::string& text) {
  constexpr size_t kMax = 80;
  std::string out;
  for (size_t i = 0; i < text.size() && i < kMax; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kMax) out += "...";
  return out;
}

std::string FormatFloat(float value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  assert(ec == std::errc());
  return std::string(buf, end);
}

bool IsKnownType(int type) { return type >= 1 && type <= 3; }

// The storage class a value of each type must have; anything else was not written by us.
int StorageClassOf(PrefType type) {
  switch (type) {
    case PrefType::Int: return SQLITE_INTEGER;
    case PrefType::Float: return SQLITE_FLOAT;
    case PrefType::String: return SQLITE_TEXT;
  }
  return SQLITE_NULL;
}

// Why a file could not be used decides what happens to it: a damaged file is moved aside, while a
// transient or environmental failure (busy, out of space, no permission on the directory) leaves it alone.
struct AttachResult {
  enum Kind { kOk, kDamaged, kUnavailable } kind = kOk;
  std::string reason;
};

// Hands a cached statement back in a clean state however the call using it ends.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) { assert(stmt_ != nullptr); }
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

// Column bytes as a string; asks for the pointer before the size, as SQLite requires.
std::string ColumnBytes(sqlite3_stmt* stmt, int column) {
  const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  int size = sqlite3_column_bytes(stmt, column);
  return data ? std::string(data, size) : std::string();
}

std::string KeyOp(const char* op, const std::string& key) { return std::string(op) + " key '" + Printable(key) + "'"; }

bool BindKey(sqlite3_stmt* stmt, const std::string& key) {
  return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

class Store {
 public:
  ~Store() { Detach(); }

  // Attaches the in-memory fallback if nothing is attached, so early callers never see a null store.
  bool Ready() {
    if (db_ != nullptr) return true;
    if (AttachMemory()) return true;
    if (!memoryFailureLogged_) {
      LogLine(LogLevel::Error, "could not create the in-memory settings store; settings are unavailable");
      memoryFailureLogged_ = true;
    }
    return false;
  }

  AttachResult AttachFile(const std::string& path) {
    Detach();
    std::error_code ec;
    const bool existed = fs::exists(fs::symlink_status(path, ec));
    AttachResult result = Attach(path, existed);
    if (result.kind == AttachResult::kDamaged && !existed) result.kind = AttachResult::kUnavailable;
    if (result.kind == AttachResult::kOk) path_ = path;
    return result;
  }

  bool AttachMemory() {
    Detach();
    return Attach(":memory:", false).kind == AttachResult::kOk;
  }

  void Detach() {
    for (sqlite3_stmt** stmt : Statements()) {
      sqlite3_finalize(*stmt);
      *stmt = nullptr;
    }
    if (db_ != nullptr) {
      // Close checkpoints the WAL into the main file and removes it; with every statement finalized it
      // cannot be refused.
      int rc = sqlite3_close(db_);
      assert(rc == SQLITE_OK);
      (void)rc;
    }
    db_ = nullptr;
    path_.clear();
    errorsLogged_ = 0;
  }

  const std::string& path() const { return path_; }

  // Runs the lookup for `key`; `read` sees the row (column 0 type, column 1 value) when there is one.
  template <class Read>
  void Find(const std::string& key, Read&& read) {
    if (!Ready()) return;
    StatementUse use(get_);
    if (!BindKey(use.get(), key)) return ReportError(KeyOp("read", key));
    int rc = sqlite3_step(use.get());
    if (rc == SQLITE_ROW) {
      int type = sqlite3_column_int(use.get(), 0);
      if (IsKnownType(type) && sqlite3_column_type(use.get(), 1) == StorageClassOf(PrefType(type))) {
        read(PrefType(type), use.get());
      }
    } else if (rc != SQLITE_DONE) {
      ReportError(KeyOp("read", key));
    }
  }

  // Stores one value; `bind` binds parameter 3 of the upsert.
  template <class Bind>
  bool Upsert(const std::string& key, PrefType type, Bind&& bind) {
    if (!Ready()) return false;
    StatementUse use(upsert_);
    bool bound = BindKey(use.get(), key) && sqlite3_bind_int(use.get(), 2, int(type)) == SQLITE_OK &&
                 bind(use.get()) == SQLITE_OK;
    if (!bound || sqlite3_step(use.get()) != SQLITE_DONE) {
      ReportError(KeyOp("write", key));
      return false;
    }
    return true;
  }

  bool Has(const std::string& key) {
    if (!Ready()) return false;
    StatementUse use(has_);
    if (!BindKey(use.get(), key)) {
      ReportError(KeyOp("read", key));
      return false;
    }
    int rc = sqlite3_step(use.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) ReportError(KeyOp("read", key));
    return rc == SQLITE_ROW;
  }

  bool Delete(const std::string& key) {
    if (!Ready()) return false;
    StatementUse use(delete_);
    if (!BindKey(use.get(), key) || sqlite3_step(use.get()) != SQLITE_DONE) {
      ReportError(KeyOp("delete", key));
      return false;
    }
    return true;
  }

  bool DeleteAll() {
    if (!Ready()) return false;
    StatementUse use(deleteAll_);
    if (sqlite3_step(use.get()) != SQLITE_DONE) {
      ReportError("delete all keys");
      return false;
    }
    return true;
  }

  std::vector<PrefEntry> All() {
    std::vector<PrefEntry> entries;
    if (!Ready()) return entries;
    StatementUse use(all_);
    sqlite3_stmt* stmt = use.get();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      int type = sqlite3_column_int(stmt, 1);
      // Rows of unknown type or mismatched storage class cannot be read by any getter; listing them
      // would show values the game can never see.
      if (!IsKnownType(type) || sqlite3_column_type(stmt, 2) != StorageClassOf(PrefType(type))) continue;
      PrefEntry entry;
      entry.key = ColumnBytes(stmt, 0);
      entry.type = PrefType(type);
      switch (entry.type) {
        case PrefType::Int: entry.value = std::to_string(sqlite3_column_int64(stmt, 2)); break;
        case PrefType::Float: entry.value = FormatFloat(float(sqlite3_column_double(stmt, 2))); break;
        case PrefType::String: entry.value = ColumnBytes(stmt, 2); break;
      }
      entries.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) ReportError("list the settings");
    return entries;
  }

 private:
  std::vector<sqlite3_stmt**> Statements() { return {&get_, &upsert_, &has_, &delete_, &deleteAll_, &all_}; }

  void ReportError(const std::string& what) {
    if (errorsLogged_ >= kMaxLoggedErrors) return;
    ++errorsLogged_;
    std::string where = path_.empty() ? std::string("the in-memory store") : path_;
    std::string msg = "could not " + what + " in " + where + ": " + sqlite3_errmsg(db_);
    if (errorsLogged_ == kMaxLoggedErrors) msg += " (further settings errors are not logged)";
    LogLine(LogLevel::Error, msg);
  }

  static AttachResult Failure(sqlite3* db, int rc, bool existed, const std::string& what) {
    int primary = rc & 0xff;
    bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || (primary == SQLITE_CANTOPEN && existed);
    std::string reason = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return {damaged ? AttachResult::kDamaged : AttachResult::kUnavailable, reason};
  }

  // Runs a statement that answers one text row (or none) and returns the first column of it.
  static int QueryText(sqlite3* db, const char* sql, std::string* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      *out = text ? reinterpret_cast<const char*>(text) : "";
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      out->clear();
      rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
  }

  // Accepts only our exact table: right column names, declared types, NOT NULLs, key, STRICT and WITHOUT
  // ROWID. A file without the table is initialised only when it holds no other tables, so a database that
  // belongs to something else is never written into.
  static AttachResult CheckSchema(sqlite3* db, bool existed) {
    std::string shape;
    int rc = QueryText(db,
                       "SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || pk, ', ') "
                       "FROM (SELECT * FROM pragma_table_info('prefs') ORDER BY cid)",
                       &shape);
    if (rc != SQLITE_OK) return Failure(db, rc, existed, "reading the schema");
    if (shape.empty()) {
      std::string others;
      rc = QueryText(db, "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                     &others);
      if (rc != SQLITE_OK) return Failure(db, rc, existed, "reading the schema");
      if (others != "0") return {AttachResult::kDamaged, "it holds other tables and no settings table"};
      rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return Failure(db, rc, existed, "creating the settings table");
      return {};
    }
    std::string flags;
    rc = QueryText(db, "SELECT wr || ' ' || strict FROM pragma_table_list WHERE schema = 'main' AND name = 'prefs'",
                   &flags);
    if (rc != SQLITE_OK) return Failure(db, rc, existed, "reading the schema");
    if (shape != "key TEXT 1 1, type INTEGER 1 0, value ANY 1 0" || flags != "1 1") {
      return {AttachResult::kDamaged, "its settings table has an unexpected schema"};
    }
    return {};
  }

  AttachResult Attach(const std::string& path, bool existed) {
    assert(db_ == nullptr);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    AttachResult result;
    if (rc != SQLITE_OK) {
      result = Failure(db, rc, existed, "opening");
    } else {
      result = Configure(db, path, existed);
    }
    if (result.kind == AttachResult::kOk) result = Prepare(db, existed);
    if (result.kind != AttachResult::kOk) {
      for (sqlite3_stmt** stmt : Statements()) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
      }
      sqlite3_close(db);
      return result;
    }
    db_ = db;
    return result;
  }

  static AttachResult Configure(sqlite3* db, const std::string& path, bool existed) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db, "main") == 1) return {AttachResult::kDamaged, "it can only be opened read-only"};
    std::string mode;
    // The first statement reads the header, so a file that is not a database fails here.
    int rc = QueryText(db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return Failure(db, rc, existed, "opening");
    rc = sqlite3_exec(db, kSynchronous, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc, existed, "configuring");
    std::string check;
    rc = QueryText(db, "PRAGMA integrity_check(1)", &check);
    if (rc != SQLITE_OK) return Failure(db, rc, existed, "checking integrity");
    if (check != "ok") return {AttachResult::kDamaged, "integrity check failed: " + Printable(check)};
    return CheckSchema(db, existed);
  }

  AttachResult Prepare(sqlite3* db, bool existed) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&get_, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&upsert_,
         "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&has_, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&delete_, "DELETE FROM prefs WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM prefs"},
        {&all_, "SELECT key, type, value FROM prefs ORDER BY key"},
    };
    for (const auto& [stmt, sql] : statements) {
      int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
      if (rc != SQLITE_OK) return Failure(db, rc, existed, "preparing statements");
    }
    return {};
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* has_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  sqlite3_stmt* all_ = nullptr;
  std::string path_;
  int errorsLogged_ = 0;
  bool memoryFailureLogged_ = false;
};

Store& TheStore() {
  static Store store;
  return store;
}

bool g_explicitlyOpen = false;

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Moves the file and its WAL, shared-memory and journal companions to a fresh `.damaged-<time>` name.
// The companions must go too: a stale WAL left beside the new file would be replayed into it.
// Returns the new name of the main file, or empty with `error` set.
std::string SetAside(const std::string& path, std::string* error) {
  static const char* const kCompanions[] = {"-wal", "-shm", "-journal"};
  const std::string base = path + ".damaged-" + UtcStamp();
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) {
    *error = ec.message();
    return {};
  }
  for (const char* suffix : kCompanions) {
    std::string companion = path + suffix;
    if (!fs::exists(fs::symlink_status(companion, ec))) continue;
    fs::rename(companion, target + suffix, ec);
    if (ec) fs::remove(companion, ec);
  }
  return target;
}

}  // namespace

const char* PrefTypeName(PrefType type) {
  switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
  }
  return "unknown";
}

bool Prefs::Open(const std::string& dir) {
  Store& store = TheStore();
  store.Detach();
  g_explicitlyOpen = true;
  const char* kNotKept = "; settings will not be kept this session";
  if (dir.empty()) {
    LogLine(LogLevel::Error, std::string("no data directory for the settings file") + kNotKept);
    store.AttachMemory();
    return false;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    LogLine(LogLevel::Error, "could not create the data directory " + dir + ": " + ec.message() + kNotKept);
    store.AttachMemory();
    return false;
  }
  const std::string path = (fs::path(dir) / kFileName).string();
  AttachResult first = store.AttachFile(path);
  if (first.kind == AttachResult::kOk) return true;
  if (first.kind == AttachResult::kUnavailable) {
    LogLine(LogLevel::Error, "could not open the settings file " + path + " (" + first.reason + ")" + kNotKept);
    store.AttachMemory();
    return false;
  }
  const std::string problem = "the settings file " + path + " cannot be used (" + first.reason + ")";
  std::string error;
  const std::string aside = SetAside(path, &error);
  if (aside.empty()) {
    LogLine(LogLevel::Error, problem + " and could not be moved aside (" + error + ")" + kNotKept);
    store.AttachMemory();
    return false;
  }
  AttachResult fresh = store.AttachFile(path);
  if (fresh.kind != AttachResult::kOk) {
    LogLine(LogLevel::Error,
            problem + "; moved it to " + aside + " but a fresh file failed too (" + fresh.reason + ")" + kNotKept);
    store.AttachMemory();
    return false;
  }
  LogLine(LogLevel::Warning, problem + "; moved it to " + aside + " and started with fresh settings");
  return true;
}

void Prefs::OpenInMemory() {
  TheStore().AttachMemory();
  g_explicitlyOpen = true;
}

void Prefs::Close() {
  TheStore().Detach();
  g_explicitlyOpen = false;
}

bool Prefs::IsOpen() { return g_explicitlyOpen; }

std::string Prefs::Path() { return TheStore().path(); }

int Prefs::GetInt(const std::string& key, int def) {
  int out = def;
  TheStore().Find(key, [&](PrefType type, sqlite3_stmt* stmt) {
    sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
    if (type == PrefType::Int && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
      out = int(v);
    }
  });
  return out;
}

float Prefs::GetFloat(const std::string& key, float def) {
  float out = def;
  TheStore().Find(key, [&](PrefType type, sqlite3_stmt* stmt) {
    if (type == PrefType::Float) out = float(sqlite3_column_double(stmt, 1));
  });
  return out;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) {
  std::string out = def;
  TheStore().Find(key, [&](PrefType type, sqlite3_stmt* stmt) {
    if (type != PrefType::String) return;
    out = ColumnBytes(stmt, 1);
  });
  return out;
}

bool Prefs::SetInt(const std::string& key, int value) {
  return TheStore().Upsert(key, PrefType::Int,
                           [&](sqlite3_stmt* stmt) { return sqlite3_bind_int64(stmt, 3, value); });
}

bool Prefs::SetFloat(const std::string& key, float value) {
  // SQLite stores a NaN as NULL, which the table refuses; say so plainly instead of a constraint error.
  if (std::isnan(value)) {
    LogLine(LogLevel::Error, "refused to store NaN under key '" + Printable(key) + "'");
    return false;
  }
  return TheStore().Upsert(key, PrefType::Float,
                           [&](sqlite3_stmt* stmt) { return sqlite3_bind_double(stmt, 3, double(value)); });
}

bool Prefs::SetString(const std::string& key, const std::string& value) {
  return TheStore().Upsert(key, PrefType::String, [&](sqlite3_stmt* stmt) {
    return sqlite3_bind_text64(stmt, 3, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
  });
}

bool Prefs::HasKey(const std::string& key) { return TheStore().Has(key); }

bool Prefs::DeleteKey(const std::string& key) { return TheStore().Delete(key); }

bool Prefs::DeleteAll() { return TheStore().DeleteAll(); }

std::vector<PrefEntry> Prefs::All() { return TheStore().All(); }

}  // namespace zen
