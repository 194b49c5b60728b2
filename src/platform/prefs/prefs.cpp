/*
 * Keeps typed settings in a SQLite table behind static calls that share one process-wide store. A
 * getter runs a cached lookup and answers the caller's default unless the row's type and storage
 * class both fit; a setter or delete runs one statement and tells whether the change was kept.
 * Opening tries the settings file, replaces a damaged one with a fresh one, and falls back to
 * memory when no file can be used. Attaching closes the previous connection first, so statements
 * and raw handles taken from it end there.
 */
#include "platform/prefs/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/prefs/internal/current_db.h"
#include "platform/prefs/internal/prefs_file.h"
#include "platform/prefs/internal/store_probe.h"
#include "platform/scene/float_chars.h"
#include "platform/scene/log.h"

namespace zen {
namespace {

namespace fs = std::filesystem;
using prefs_internal::OpenResult;
using prefs_internal::OpenSettingsDb;
using prefs_internal::Printable;
using prefs_internal::SetAside;

// Every line names the module, so a player's log pasted into a report points straight here.
void LogError(const std::string& msg) { Log::Error("prefs: " + msg); }
void LogWarning(const std::string& msg) { Log::Warning("prefs: " + msg); }

constexpr const char* kFileName = "settings.db";

uint64_t g_writeCount = 0;

// A store failing on every call (say, a full disk) must not flood the log once per frame.
constexpr int kMaxLoggedErrors = 8;

std::string FormatFloat(float value) {
  char buf[64];
  auto [end, ec] = FloatToChars(buf, buf + sizeof buf, value);
  assert(ec == std::errc());
  return std::string(buf, end);
}

// Callers test the raw column with this before casting it to PrefType. A new enumerator needs this
// range, StorageClassOf, PrefTypeName and the switch in All extended together.
bool IsKnownType(int type) { return type >= 1 && type <= 3; }

// The storage class a value of each type must have; anything else was not written by us.
int StorageClassOf(PrefType type) {
  switch (type) {
    case PrefType::Int:
      return SQLITE_INTEGER;
    case PrefType::Float:
      return SQLITE_FLOAT;
    case PrefType::String:
      return SQLITE_TEXT;
  }
  return SQLITE_NULL;
}

// Hands a cached statement back in a clean state however the call using it ends.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) { assert(stmt_ != nullptr); }
  // Reset comes first because SQLite refuses new bindings on a statement that is still running,
  // and an unfinished SELECT would hold its read transaction open. Clearing then drops the
  // pointers into the caller's strings before those strings go away.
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

std::string KeyOp(const char* op, const std::string& key) {
  return std::string(op) + " key '" + Printable(key) + "'";
}

// Parameter 1 is the key in every statement that takes one. The explicit length makes embedded
// NULs part of the key. SQLITE_STATIC makes no copy, so `key` must stay unchanged until
// StatementUse clears the binding.
bool BindKey(sqlite3_stmt* stmt, const std::string& key) {
  return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

// Owns the connection and its six cached statements. Attach sets `db_` last, so a non-null `db_`
// means all of them are prepared and the operations need to check only Ready.
class Store {
 public:
  ~Store() { Detach(); }

  // Attaches the in-memory fallback if nothing is attached, so early callers never see a null store.
  bool Ready() {
    if (db_ != nullptr) return true;
    if (AttachMemory()) return true;
    if (!memoryFailureLogged_) {
      LogError("could not create the in-memory settings store; settings are unavailable");
      memoryFailureLogged_ = true;
    }
    return false;
  }

  // On failure the store stays detached with an empty path. `path_` and `readOnly_` are set after
  // Detach because Detach clears both.
  OpenResult AttachFile(const std::string& path) {
    Detach();
    OpenResult result = Attach(path);
    if (result.kind == OpenResult::kOk) {
      path_ = path;
      readOnly_ = result.readOnly;
    }
    return result;
  }

  bool AttachMemory() {
    Detach();
    return Attach(":memory:").kind == OpenResult::kOk;
  }

  void Detach() {
    FinalizeStatements();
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
    readOnly_ = false;
    readOnlyLogged_ = false;
  }

  const std::string& path() const { return path_; }
  bool readOnly() const { return readOnly_; }
  sqlite3* db() const { return db_; }

  // Runs the lookup for `key`; `read` sees the row (column 0 type, column 1 value) when there is one.
  template <class Read>
  void Find(const std::string& key, Read&& read) {
    // A missing key, a failed lookup and a row whose type and storage class disagree (type 1
    // holding text, say) all end without calling `read`, which is how getters keep their default.
    // `read` must not look up another key, since that would reuse the statement it is reading
    // from.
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
    // The chain stops at the first call that fails, so the message ReportError fetches belongs to
    // that call. A conflict on the key overwrites type and value together, so they cannot drift
    // apart.
    bool bound = BindKey(use.get(), key) && sqlite3_bind_int(use.get(), 2, int(type)) == SQLITE_OK &&
                 bind(use.get()) == SQLITE_OK;
    if (!bound || sqlite3_step(use.get()) != SQLITE_DONE) {
      ReportError(KeyOp("write", key));
      return false;
    }
    return Kept(KeyOp("save", key));
  }

  // Looks for the row alone, without the type and storage checks of Find and All, so it can be
  // true for a key whose getters all answer their default.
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

  // A DELETE that matches no row also ends in SQLITE_DONE, so a missing key is no error here and
  // still counts as a write.
  bool Delete(const std::string& key) {
    if (!Ready()) return false;
    StatementUse use(delete_);
    if (!BindKey(use.get(), key) || sqlite3_step(use.get()) != SQLITE_DONE) {
      ReportError(KeyOp("delete", key));
      return false;
    }
    return Kept(KeyOp("delete", key));
  }

  bool DeleteAll() {
    if (!Ready()) return false;
    StatementUse use(deleteAll_);
    if (sqlite3_step(use.get()) != SQLITE_DONE) {
      ReportError("delete all keys");
      return false;
    }
    return Kept("delete all keys");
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
        case PrefType::Int:
          entry.value = std::to_string(sqlite3_column_int64(stmt, 2));
          break;
        case PrefType::Float:
          // Narrowing to float before formatting lets a stored 0.1f print as 0.1 and not with the
          // longer digits of its double, 0.10000000149011612.
          entry.value = FormatFloat(float(sqlite3_column_double(stmt, 2)));
          break;
        case PrefType::String:
          entry.value = ColumnBytes(stmt, 2);
          break;
      }
      entries.push_back(std::move(entry));
    }
    // Only SQLITE_DONE means the list is complete; after an error the entries gathered so far are
    // still returned.
    if (rc != SQLITE_DONE) ReportError("list the settings");
    return entries;
  }

 private:
  // A change to a read-only store reaches only this session's copy, so the game plays on; the caller is
  // told it failed, and the log says so once.
  bool Kept(const std::string& what) {
    // Counted after the statement succeeded but before the read-only test, so a change to the
    // session's copy moves writeCount too, although the caller gets false.
    ++g_writeCount;
    if (!readOnly_) return true;
    if (!readOnlyLogged_) {
      LogError("could not " + what + ": the settings file " + path_ +
               " is read-only; changes are kept for this session only (further ones are not logged)");
      readOnlyLogged_ = true;
    }
    return false;
  }

  // The eighth line carries the closing notice, and later errors are dropped until Detach resets
  // the count. Needs `db_` attached, because the message text comes from that connection.
  void ReportError(const std::string& what) {
    if (errorsLogged_ >= kMaxLoggedErrors) return;
    ++errorsLogged_;
    std::string where = path_.empty() ? std::string("the in-memory store") : path_;
    std::string msg = "could not " + what + " in " + where + ": " + sqlite3_errmsg(db_);
    if (errorsLogged_ == kMaxLoggedErrors) msg += " (further settings errors are not logged)";
    LogError(msg);
  }

  OpenResult Attach(const std::string& path) {
    assert(db_ == nullptr);
    sqlite3* db = nullptr;
    OpenResult result = OpenSettingsDb(path, &db);
    if (result.kind != OpenResult::kOk) return result;
    if (!Prepare(db)) {
      // The error text is copied while `db` is still open. Prepare may have stopped halfway, and
      // the statements it did create must be finalized or SQLite would refuse the close.
      result = {OpenResult::kUnavailable, std::string("preparing statements: ") + sqlite3_errmsg(db)};
      FinalizeStatements();
      sqlite3_close(db);
      return result;
    }
    db_ = db;
    return result;
  }

  // Compiling the SQL needs the prefs table to exist, which OpenSettingsDb sees to. A statement
  // added here must also be added to FinalizeStatements, or the close in Detach is refused while
  // it remains.
  bool Prepare(sqlite3* db) {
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
      if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK)
        return false;
    }
    return true;
  }

  void FinalizeStatements() {
    for (sqlite3_stmt** stmt : {&get_, &upsert_, &has_, &delete_, &deleteAll_, &all_}) {
      sqlite3_finalize(*stmt);
      *stmt = nullptr;
    }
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
  bool readOnly_ = false;
  bool readOnlyLogged_ = false;
  bool memoryFailureLogged_ = false;
};

Store& TheStore() {
  static Store store;
  return store;
}

// Set by Open and OpenInMemory but not by Ready, which keeps the implicit memory store from
// counting as open.
bool g_explicitlyOpen = false;
std::string g_openFailure;

}  // namespace

namespace prefs_internal {

std::string StorePragma(const std::string& name) {
  sqlite3* db = TheStore().db();
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
  if (db == nullptr || !plain) return {};
  sqlite3_stmt* stmt = nullptr;
  std::string value;
  if (sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    value = ColumnBytes(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return value;
}

// The handle is borrowed: Open, OpenInMemory and Close each end it, so fetch it again after them.
// Statements prepared on it elsewhere must be finalized before that.
sqlite3* CurrentDb() { return TheStore().Ready() ? TheStore().db() : nullptr; }

}  // namespace prefs_internal

const char* PrefTypeName(PrefType type) {
  switch (type) {
    case PrefType::Int:
      return "int";
    case PrefType::Float:
      return "float";
    case PrefType::String:
      return "string";
  }
  return "unknown";
}

// True also covers a read-only file and a damaged file that was replaced. The old state is dropped
// before anything is tried, so a failed reopen never leaves the previous file attached.
bool Prefs::Open(const std::string& dir) {
  Store& store = TheStore();
  store.Detach();
  g_explicitlyOpen = true;
  g_openFailure.clear();
  // No file can be used: the game plays on with settings in memory.
  auto fail = [&](const std::string& problem) {
    g_openFailure = problem;
    LogError(problem + "; settings will not be kept this session");
    store.AttachMemory();
    return false;
  };
  if (dir.empty()) return fail("no data directory for the settings file");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("could not create the data directory " + dir + ": " + ec.message());
  const std::string path = (fs::path(dir) / kFileName).string();
  OpenResult first = store.AttachFile(path);
  if (first.kind == OpenResult::kOk) {
    if (first.readOnly) {
      LogWarning("the settings file " + path + " is read-only (" + first.reason +
                 "); its settings are read, but changes will not be saved");
    }
    return true;
  }
  // The file itself may be sound, only locked for instance, so it stays where it is and just this
  // session runs from memory.
  if (first.kind == OpenResult::kUnavailable) {
    return fail("could not open the settings file " + path + " (" + first.reason + ")");
  }
  const std::string problem = "the settings file " + path + " cannot be used (" + first.reason + ")";
  std::string error;
  // The failed attach left nothing open, so the file can be renamed. Its companions move with it
  // because an old WAL does not belong beside a new database, and the second attach then finds
  // `path` free.
  const std::string aside = SetAside(path, &error);
  if (aside.empty()) return fail(problem + " and could not be moved aside (" + error + ")");
  OpenResult fresh = store.AttachFile(path);
  if (fresh.kind != OpenResult::kOk) {
    return fail(problem + "; moved it to " + aside + " but a fresh file failed too (" + fresh.reason + ")");
  }
  LogWarning(problem + "; moved it to " + aside + " and started with fresh settings");
  return true;
}

void Prefs::OpenInMemory() {
  TheStore().AttachMemory();
  g_explicitlyOpen = true;
  g_openFailure.clear();
}

void Prefs::Close() {
  TheStore().Detach();
  g_explicitlyOpen = false;
  g_openFailure.clear();
}

bool Prefs::IsOpen() { return g_explicitlyOpen; }

// Also false for a memory store, including the one Open falls back to, so false alone does not
// mean that writes will last.
bool Prefs::IsReadOnly() { return TheStore().readOnly(); }

const std::string& Prefs::OpenFailure() { return g_openFailure; }

std::string Prefs::Path() { return TheStore().path(); }

int Prefs::GetInt(const std::string& key, int def) {
  int out = def;
  TheStore().Find(key, [&](PrefType type, sqlite3_stmt* stmt) {
    sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
    // SQLite integers have 64 bits. A value outside int's range answers the default and does not
    // wrap: 4294967301 would otherwise read as 5.
    if (type == PrefType::Int && v >= std::numeric_limits<int>::min() &&
        v <= std::numeric_limits<int>::max()) {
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
    LogError("refused to store NaN under key '" + Printable(key) + "'");
    return false;
  }
  // A double holds every float exactly, so the narrowing in GetFloat gives back the same value.
  return TheStore().Upsert(key, PrefType::Float,
                           [&](sqlite3_stmt* stmt) { return sqlite3_bind_double(stmt, 3, double(value)); });
}

bool Prefs::SetString(const std::string& key, const std::string& value) {
  return TheStore().Upsert(key, PrefType::String, [&](sqlite3_stmt* stmt) {
    // For an empty string data() is still non-null, so empty text is stored; a null pointer would
    // bind NULL, which is not the TEXT class that Find expects.
    return sqlite3_bind_text64(stmt, 3, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
  });
}

bool Prefs::HasKey(const std::string& key) { return TheStore().Has(key); }

uint64_t Prefs::writeCount() { return g_writeCount; }

bool Prefs::DeleteKey(const std::string& key) { return TheStore().Delete(key); }

bool Prefs::DeleteAll() { return TheStore().DeleteAll(); }

std::vector<PrefEntry> Prefs::All() { return TheStore().All(); }

}  // namespace zen
