/*
 * Wraps one SQLite connection with named parameters, a per-connection cache of prepared statements
 * and a row cursor, and turns every failure into an ESQLiteException. Callers queue parameters
 * with the AddParam methods, then ExecSQL, GetTable or GetTableValue calls Prepare, which takes
 * the queued list, finds or prepares the statement and binds it. Release later resets a cached
 * statement or finalizes an uncached one. StatementLease pairs the two calls for one-step
 * statements and TSQLiteTable does so for cursors; each holds the cache entry's in_use mark while
 * it lives. RaiseError builds every error text from the connection's last error code.
 */
#include "storage/SQLiteWrap.h"

#include <sqlite3.h>

#include "platform/path_utf8.h"
#include "storage/SQLiteVfs.h"
#include "text/cgtext.h"

namespace chaffguard {

// The table is indexed by the result code itself and has 27 entries (0 to 26), so code 26 gives
// the last text and code 27 gives "Unknown SQLite Error Code \"27\"".
std::string SQLiteErrorText(int code) {
  static const char* const kTexts[] = {
      "Successful result",
      "SQL error or missing database",
      "An internal logic error in SQLite",
      "Access permission denied",
      "Callback routine requested an abort",
      "The database file is locked",
      "A table in the database is locked",
      "A malloc() failed",
      "Attempt to write a readonly database",
      "Operation terminated by sqlite3_interrupt()",
      "Some kind of disk I/O error occurred",
      "The database disk image is malformed",
      "(Internal Only) Table or record not found",
      "Insertion failed because database is full",
      "Unable to open the database file",
      "Database lock protocol error",
      "Database is empty",
      "The database schema changed",
      "Too much data for one row of a table",
      "Abort due to contraint violation",
      "Data type mismatch",
      "Library used incorrectly",
      "Uses OS features not supported on host",
      "Authorization denied",
      "Auxiliary database format error",
      "2nd parameter to sqlite3_bind out of range",
      "File opened that is not a database file",
  };
  if (code >= 0 && code < static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return kTexts[code];
  // The two step results lie past the table, so each gets its own check before the fallback.
  if (code == 100) return "sqlite3_step() has another row ready";
  if (code == 101) return "sqlite3_step() has finished executing";
  return "Unknown SQLite Error Code \"" + std::to_string(code) + "\"";
}

// A prepared statement a connection keeps for its text.
struct SQLiteStatement {
  // Views the map key of its own entry; keys of an unordered_map keep their address when the map
  // rehashes, so the view stays valid while the entry lives.
  std::string_view sql;  // the key it is kept under
  sqlite3_stmt* stmt = nullptr;
  // Set while a lease or table holds the statement; a second user of the same text then gets an
  // uncached statement of its own.
  bool in_use = false;
  std::vector<std::string> columns;  // upper-cased column names
};

namespace {
// A null column name becomes an empty string, so it can never match a name passed to FieldIndex.
std::vector<std::string> UpperColumnNames(sqlite3_stmt* stmt) {
  std::vector<std::string> columns;
  const int n = sqlite3_column_count(stmt);
  columns.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    columns.push_back(Upper(name ? name : ""));
  }
  return columns;
}
}  // namespace

// Gives a statement back to its connection when it goes out of scope.
struct StatementLease {
  TSQLiteDatabase& db;
  std::string_view sql;
  SQLiteStatement* kept = nullptr;
  // Initialised last because members initialise in declaration order: `kept` must exist before
  // Prepare writes through it. If Prepare throws, the destructor never runs, so Prepare gives the
  // statement back itself on a bind failure.
  sqlite3_stmt* stmt = db.Prepare(sql, &kept);
  ~StatementLease() { db.Release(stmt, kept); }
};

TSQLiteDatabase::TSQLiteDatabase(const std::string& file_name) {
  // Each connection serves one thread at a time, so SQLite's lock around
  // every call on it is left out.
  // SQLite reads file names as UTF-8; the plug-in's paths are 8-bit.
  int rc = sqlite3_open_v2(PathToUtf8(file_name).c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           JournalVfsName());
  if (rc != SQLITE_OK) {
    // SQLite can hand back a connection even when opening fails, and its message is read before
    // that connection is closed.
    std::string msg = db_ ? sqlite3_errmsg(db_) : "";
    if (msg.empty()) msg = "Unknown error";
    sqlite3_close(db_);
    db_ = nullptr;
    throw ESQLiteException("Failed to open database \"" + file_name + "\" : " + msg);
  }
}

TSQLiteDatabase::~TSQLiteDatabase() {
  // Kept statements are finalized before the connection is closed.
  for (auto& entry : statements_) sqlite3_finalize(entry.second->stmt);
  if (db_) sqlite3_close_v2(db_);
}

void TSQLiteDatabase::RaiseError(const std::string& what, std::string_view sql) const {
  std::string msg = what;
  int code = db_ ? sqlite3_errcode(db_) : 0;
  // With no error code on the connection the text is just `what`; otherwise code 19 would add
  // ".\r\nError [19]: Abort due to contraint violation." and then the quoted statement with
  // SQLite's own message.
  if (code != SQLITE_OK) {
    msg += ".\r\nError [" + std::to_string(code) + "]: " + SQLiteErrorText(code) + ".\r\n\"";
    msg += sql;
    msg += "\": ";
    msg += sqlite3_errmsg(db_);
  }
  throw ESQLiteException(msg);
}

sqlite3_stmt* TSQLiteDatabase::Prepare(std::string_view sql, SQLiteStatement** kept_out) {
  // The pending list is cleared whatever happens next; both lists keep
  // their storage for the next statement.
  std::vector<TSQliteParam>& params = binding_;
  params.clear();
  // binding_ is emptied and swapped with params_, so binding_ now holds the pending parameters and
  // params_ is empty before anything can throw. This is how the list gets cleared even when
  // preparing fails.
  params.swap(params_);
  sqlite3_stmt* stmt = nullptr;
  SQLiteStatement* kept = nullptr;
  *kept_out = nullptr;
  auto found = statements_.find(sql);
  // A text with a cached entry already in use falls to the else branch and is prepared anew; since
  // `found` is not end, the new statement is not cached and Release finalizes it.
  if (found != statements_.end() && !found->second->in_use) {
    kept = found->second.get();
    stmt = kept->stmt;
  } else {
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      RaiseError("Error executing SQL", sql);
    }
    if (!stmt) RaiseError("Could not prepare SQL statement", sql);
    // Only new texts are cached, and only while fewer than 64 are kept; past that limit every new
    // text is prepared and finalized per use.
    if (found == statements_.end() && statements_.size() < kStatementCacheSize) {
      auto entry = std::make_unique<SQLiteStatement>();
      entry->stmt = stmt;
      entry->columns = UpperColumnNames(stmt);
      auto added = statements_.emplace(std::string(sql), std::move(entry)).first;
      kept = added->second.get();
      kept->sql = added->first;
    }
  }
  if (kept) kept->in_use = true;
  *kept_out = kept;
  int rc = SQLITE_OK;
  for (const auto& p : params) {
    int idx = sqlite3_bind_parameter_index(stmt, p.name.c_str());
    // Queued names that the statement does not contain are skipped without error. A name queued
    // twice is bound twice to the same index, and the later value wins.
    if (idx <= 0) continue;
    switch (p.kind) {
      case TSQliteParam::kInteger:
        rc = sqlite3_bind_int64(stmt, idx, p.int_value);
        break;
      case TSQliteParam::kReal:
        rc = sqlite3_bind_double(stmt, idx, p.real_value);
        break;
      case TSQliteParam::kText:
        rc = sqlite3_bind_text(stmt, idx, p.text_value.data(),
                               static_cast<int>(p.text_value.size()), SQLITE_TRANSIENT);
        break;
      case TSQliteParam::kNull:
        rc = sqlite3_bind_null(stmt, idx);
        break;
    }
    if (rc != SQLITE_OK) {
      Release(stmt, kept);
      RaiseError("Error executing SQL", sql);
    }
  }
  return stmt;
}

void TSQLiteDatabase::Release(sqlite3_stmt* stmt, SQLiteStatement* kept) {
  if (!kept) {
    sqlite3_finalize(stmt);
    return;
  }
  // A kept statement is reset (ending its read of the database) and loses its
  // bindings, so the next user starts as with a freshly prepared one.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  kept->in_use = false;
}

void TSQLiteDatabase::ExecSQL(std::string_view sql) {
  StatementLease lease{*this, sql};
  // A statement that yields a row also fails this test; after the reset the connection then holds
  // no error code, so the exception carries only the first text.
  if (sqlite3_step(lease.stmt) != SQLITE_DONE) {
    // The statement's error becomes the connection's error once it is reset.
    sqlite3_reset(lease.stmt);
    RaiseError("Error executing SQL statement", sql);
  }
}

std::unique_ptr<TSQLiteTable> TSQLiteDatabase::GetTable(std::string_view sql) {
  return std::make_unique<TSQLiteTable>(*this, sql);
}

int64_t TSQLiteDatabase::GetTableValue(std::string_view sql) {
  TSQLiteTable t(*this, sql);
  // A NULL first column also comes back as 0 from sqlite3_column_int64.
  if (t.Eof() || t.ColumnCount() == 0) return 0;
  return t.FieldAsInteger(0);
}

int TSQLiteDatabase::GetLastChangedRows() const { return sqlite3_changes(db_); }

// SQLite leaves autocommit mode inside BEGIN and inside a savepoint opened outside a transaction,
// so both count.
bool TSQLiteDatabase::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void TSQLiteDatabase::BeginTransaction(const std::string& name, const std::string& kind) {
  // With a name the kind is ignored and a savepoint is opened, which nests inside a running
  // transaction.
  if (!name.empty()) {
    ExecSQL("SAVEPOINT " + name);
  } else {
    ExecSQL(kind.empty() ? std::string("BEGIN") : "BEGIN " + kind);
  }
}

void TSQLiteDatabase::Commit(const std::string& name) {
  ExecSQL(name.empty() ? std::string("COMMIT") : "RELEASE " + name);
}

void TSQLiteDatabase::SetTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }

void TSQLiteDatabase::AddParamInt(const std::string& name, int64_t value) {
  TSQliteParam p;
  p.name = name;
  p.kind = TSQliteParam::kInteger;
  p.int_value = value;
  params_.push_back(std::move(p));
}

void TSQLiteDatabase::AddParamFloat(const std::string& name, double value) {
  TSQliteParam p;
  p.name = name;
  p.kind = TSQliteParam::kReal;
  p.real_value = value;
  params_.push_back(std::move(p));
}

void TSQLiteDatabase::AddParamText(const std::string& name, const std::string& value) {
  TSQliteParam p;
  p.name = name;
  p.kind = TSQliteParam::kText;
  p.text_value = value;
  params_.push_back(std::move(p));
}

void TSQLiteDatabase::AddParamNull(const std::string& name) {
  TSQliteParam p;
  p.name = name;
  // A default TSQliteParam is already of kind kNull, so only the name is set.
  params_.push_back(std::move(p));
}

TSQLiteTable::TSQLiteTable(TSQLiteDatabase& db, std::string_view sql) : db_(db) {
  stmt_ = db.Prepare(sql, &kept_);
  // A cached statement shares the cache entry's text and column names; otherwise the table keeps
  // its own copies, releasing the statement if copying throws.
  if (kept_) {
    sql_ = kept_->sql;
    columns_ = &kept_->columns;
  } else {
    try {
      own_sql_.assign(sql);
      own_columns_ = UpperColumnNames(stmt_);
    } catch (...) {
      db_.Release(stmt_, kept_);
      throw;
    }
    sql_ = own_sql_;
  }
  try {
    // The constructor steps to the first row and then resets row_ to 0, so Row() is 0 on the first
    // row and 1 after the first Next that finds a row.
    Next();
  } catch (...) {
    db_.Release(stmt_, kept_);
    throw;
  }
  row_ = 0;
}

TSQLiteTable::~TSQLiteTable() { db_.Release(stmt_, kept_); }

void TSQLiteTable::Next() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    ++row_;
    return;
  }
  if (rc == SQLITE_DONE) {
    eof_ = true;
    return;
  }
  // The reset moves the statement's error onto the connection for RaiseError; the statement itself
  // stays held until the table's destructor releases it.
  sqlite3_reset(stmt_);
  db_.RaiseError("Could not retrieve data", sql_);
}

int TSQLiteTable::FieldIndex(const std::string& name) const {
  if (eof_) throw ESQLiteException("Field " + name + " Not found. Empty dataset");
  // The search is linear and ignores case, since both sides are upper-cased; with duplicate column
  // names the first one wins.
  const std::string up = Upper(name);
  for (size_t i = 0; i < columns_->size(); ++i)
    if ((*columns_)[i] == up) return static_cast<int>(i);
  throw ESQLiteException("Field not found in dataset: " + name);
}

int64_t TSQLiteTable::FieldAsInteger(int index) const {
  if (eof_ || index < 0 || index >= ColumnCount())
    throw ESQLiteException("Field " + std::to_string(index) + " Not found. Empty dataset");
  return sqlite3_column_int64(stmt_, index);
}

}  // namespace chaffguard
