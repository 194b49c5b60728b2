#include "platform/prefs/internal/prefs_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zen::prefs_internal {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value ANY NOT NULL) "
    "STRICT, WITHOUT ROWID";

// WAL with synchronous=NORMAL keeps every acknowledged commit across a killed process (the durability test
// checks this) without an fsync per write. An OS crash or power loss may still drop the last commits
// before a checkpoint; FULL would close that gap at the price of one fsync per Set.
constexpr const char* kSynchronous = "PRAGMA synchronous=NORMAL";

// Another instance of the game may hold the write lock for a moment; waiting briefly beats failing.
constexpr int kBusyTimeoutMs = 2000;

OpenResult Failure(sqlite3* db, int rc, bool existed, const std::string& what) {
  const int primary = rc & 0xff;
  const bool damaged =
      primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || (primary == SQLITE_CANTOPEN && existed);
  std::string reason = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return {damaged ? OpenResult::kDamaged : OpenResult::kUnavailable, reason};
}

// Runs a statement that answers one text row (or none) and returns the first column of it.
int QueryText(sqlite3* db, const char* sql, std::string* out) {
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
// ROWID. A file without the table counts as ours only when it holds no other tables, so a database that
// belongs to something else is never written into. With `create`, a missing table is created.
OpenResult CheckSchema(sqlite3* db, bool existed, bool create) {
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
    if (others != "0") return {OpenResult::kDamaged, "it holds other tables and no settings table"};
    if (!create) return {};
    rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc, existed, "creating the settings table");
    return {};
  }
  std::string flags;
  rc = QueryText(db,
                 "SELECT wr || ' ' || strict FROM pragma_table_list WHERE schema = 'main' AND name = 'prefs'",
                 &flags);
  if (rc != SQLITE_OK) return Failure(db, rc, existed, "reading the schema");
  if (shape != "key TEXT 1 1, type INTEGER 1 0, value ANY 1 0" || flags != "1 1") {
    return {OpenResult::kDamaged, "its settings table has an unexpected schema"};
  }
  return {};
}

sqlite3* Connect(const std::string& path, int flags, int* rc) {
  sqlite3* db = nullptr;
  *rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return db;
}

// Judges an existing file without changing it: a read-only connection neither switches the journal mode
// nor checkpoints or deletes a WAL on close, so a damaged file is set aside exactly as it was found.
OpenResult Inspect(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {OpenResult::kDamaged, "it is not a regular file"};
  // Checked before SQLite sees the file, because closing even a failed connection deletes the WAL beside it.
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL, the first 16 bytes of every database
  {
    std::ifstream in(path, std::ios::binary);
    char header[sizeof kMagic] = {};
    in.read(header, sizeof header);
    const bool empty = in.gcount() == 0;  // SQLite treats an empty file as an empty database
    if (!empty && !std::equal(header, header + sizeof header, kMagic)) {
      return {OpenResult::kDamaged, "it is not an SQLite database"};
    }
  }
  int rc;
  sqlite3* db = Connect(path, SQLITE_OPEN_READONLY, &rc);
  OpenResult result;
  std::string check;
  if (rc != SQLITE_OK) {
    result = Failure(db, rc, true, "opening");
  } else if ((rc = QueryText(db, "PRAGMA integrity_check(1)", &check)) != SQLITE_OK) {
    result = Failure(db, rc, true, "checking integrity");
  } else if (check != "ok") {
    result = {OpenResult::kDamaged, "integrity check failed: " + Printable(check)};
  } else {
    result = CheckSchema(db, true, false);
  }
  sqlite3_close(db);
  return result;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace

OpenResult OpenSettingsDb(const std::string& path, sqlite3** out) {
  *out = nullptr;
  const bool memory = path == ":memory:";
  std::error_code ec;
  const bool existed = !memory && fs::exists(fs::symlink_status(path, ec));
  if (existed) {
    OpenResult inspected = Inspect(path);
    if (inspected.kind != OpenResult::kOk) return inspected;
  }
  int rc;
  sqlite3* db = Connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &rc);
  OpenResult result;
  if (rc != SQLITE_OK) {
    result = Failure(db, rc, existed, "opening");
  } else if (sqlite3_db_readonly(db, "main") == 1) {
    result = {OpenResult::kDamaged, "it can only be opened read-only"};
  } else if (!memory &&
             (rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK) {
    result = Failure(db, rc, existed, "switching to WAL");
  } else if ((rc = sqlite3_exec(db, kSynchronous, nullptr, nullptr, nullptr)) != SQLITE_OK) {
    result = Failure(db, rc, existed, "configuring");
  } else {
    result = CheckSchema(db, existed, true);
  }
  // Only a file that was there can be damaged; failing to make a new one is about the directory.
  if (result.kind == OpenResult::kDamaged && !existed) result.kind = OpenResult::kUnavailable;
  if (result.kind != OpenResult::kOk) {
    sqlite3_close(db);
    return result;
  }
  *out = db;
  return result;
}

std::string SetAside(const std::string& path, std::string* error) {
  // The companions must move too: a stale WAL left beside the fresh file would be replayed into it.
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
    const std::string companion = path + suffix;
    if (!fs::exists(fs::symlink_status(companion, ec))) continue;
    fs::rename(companion, target + suffix, ec);
    if (ec) fs::remove(companion, ec);
  }
  return target;
}

std::string Printable(const std::string& text) {
  constexpr size_t kMax = 80;
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < text.size() && i < kMax; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kMax) out += "...";
  return out;
}

}  // namespace zen::prefs_internal
