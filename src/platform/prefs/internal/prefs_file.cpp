#include "platform/prefs/internal/prefs_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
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

#ifdef __EMSCRIPTEN__
// The browser's files live in memory and reach IndexedDB as whole files in one transaction after each
// write: a WAL adds no safety there and would only grow what every save copies.
constexpr const char* kJournalMode = "PRAGMA journal_mode=DELETE";
#else
constexpr const char* kJournalMode = "PRAGMA journal_mode=WAL";
#endif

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

// Checks what can be checked before SQLite sees the file: closing even a failed connection deletes the WAL
// beside it, and a file SQLite cannot open would be taken for a damaged one when it is only unreadable.
OpenResult CheckFileHead(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {OpenResult::kDamaged, "it is not a regular file"};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {OpenResult::kUnavailable, std::string("it cannot be read: ") + std::strerror(errno)};
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL, the first 16 bytes of every database
  char header[sizeof kMagic] = {};
  const ssize_t got = ::read(fd, header, sizeof header);
  const int readError = errno;
  ::close(fd);
  if (got < 0)
    return {OpenResult::kUnavailable, std::string("it cannot be read: ") + std::strerror(readError)};
  // SQLite treats an empty file as an empty database.
  if (got > 0 && !std::equal(header, header + sizeof header, kMagic)) {
    return {OpenResult::kDamaged, "it is not an SQLite database"};
  }
  return {};
}

// Integrity and schema of an open connection to an existing file.
OpenResult Judge(sqlite3* db, int openRc) {
  std::string check;
  int rc;
  if (openRc != SQLITE_OK) return Failure(db, openRc, true, "opening");
  if ((rc = QueryText(db, "PRAGMA integrity_check(1)", &check)) != SQLITE_OK) {
    return Failure(db, rc, true, "checking integrity");
  }
  if (check != "ok") return {OpenResult::kDamaged, "integrity check failed: " + Printable(check)};
  return CheckSchema(db, true, false);
}

// Judges an existing file without changing it: a read-only connection neither switches the journal mode
// nor checkpoints or deletes a WAL on close, so a damaged file is set aside exactly as it was found.
OpenResult Inspect(const std::string& path) {
  OpenResult head = CheckFileHead(path);
  if (head.kind != OpenResult::kOk) return head;
  int rc;
  sqlite3* db = Connect(path, SQLITE_OPEN_READONLY, &rc);
  OpenResult result = Judge(db, rc);
  sqlite3_close(db);
  return result;
}

// Why this process cannot write the settings file, or empty when it can. The system answers, so a
// read-only file system or an access list counts as well as the permission bits.
std::string WhyNotWritable(const std::string& path) {
  if (::access(path.c_str(), W_OK) != 0) return std::string("it cannot be written: ") + std::strerror(errno);
  std::string dir = fs::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK) != 0) {
    return "its directory " + dir + " cannot be written: " + std::strerror(errno);
  }
  return {};
}

// A file: URI naming `path`, percent-encoded, so a connection can be given URI parameters.
std::string FileUri(const std::string& path, const char* params) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = path.empty() || path[0] != '/' ? "file:" : "file://";
  for (const char ch : path) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || std::strchr("/._-~", c) != nullptr) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?" + params;
}

bool HasContent(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return !ec && size > 0;
}

// Judges a file that must not be changed and copies it into a fresh in-memory database. The file is read
// through an immutable connection, which creates no -wal or -shm beside it, unless a session that did
// not close left commits in the WAL: only a normal reader sees those.
OpenResult OpenReadOnlyCopy(const std::string& path, const std::string& whyReadOnly, sqlite3** out) {
  OpenResult head = CheckFileHead(path);
  if (head.kind != OpenResult::kOk) return head;
  const bool walCommits = HasContent(path + "-wal");
  int rc;
  sqlite3* file = Connect(FileUri(path, walCommits ? "mode=ro" : "mode=ro&immutable=1"),
                          SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &rc);
  OpenResult result = Judge(file, rc);
  sqlite3* copy = nullptr;
  if (result.kind == OpenResult::kOk) {
    copy = Connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &rc);
    sqlite3_backup* backup = rc == SQLITE_OK ? sqlite3_backup_init(copy, "main", file, "main") : nullptr;
    rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
      result = {OpenResult::kUnavailable, std::string("copying it into memory: ") + sqlite3_errmsg(copy)};
    } else {
      result = CheckSchema(copy, false, true);  // an empty file has no table yet
      if (result.kind == OpenResult::kDamaged) result.kind = OpenResult::kUnavailable;
    }
  }
  sqlite3_close(file);
  if (result.kind != OpenResult::kOk) {
    sqlite3_close(copy);
    return result;
  }
  *out = copy;
  return {OpenResult::kOk, whyReadOnly, true};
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
    const std::string whyReadOnly = WhyNotWritable(path);
    if (!whyReadOnly.empty()) return OpenReadOnlyCopy(path, whyReadOnly, out);
    OpenResult inspected = Inspect(path);
    if (inspected.kind != OpenResult::kOk) return inspected;
  }
  int rc;
  sqlite3* db = Connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &rc);
  OpenResult result;
  if (rc != SQLITE_OK) {
    result = Failure(db, rc, existed, "opening");
  } else if (sqlite3_db_readonly(db, "main") == 1) {
    // The system refused the write that it said it would allow; read what is there.
    sqlite3_close(db);
    if (existed) return OpenReadOnlyCopy(path, "SQLite could open it only read-only", out);
    return {OpenResult::kUnavailable, "a new file could be opened only read-only"};
  } else if (!memory && (rc = sqlite3_exec(db, kJournalMode, nullptr, nullptr, nullptr)) != SQLITE_OK) {
    result = Failure(db, rc, existed, "setting the journal mode");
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
