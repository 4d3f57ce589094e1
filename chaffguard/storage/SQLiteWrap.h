// SQLiteWrap: a thin layer over the SQLite library.
//
//   TSQLiteDatabase   one connection plus a list of pending named parameters
//     open (constructor) takes the 8-bit file name (converted to UTF-8 for
//       SQLite, see path_utf8.h) and throws ESQLiteException
//       "Failed to open database \"<file>\" : <SQLite's message>"
//     ExecSQL           prepare, bind the pending parameters that occur in the
//                       statement, clear the list, step once; must report done
//     GetTable          a TSQLiteTable positioned on the first row
//     GetTableValue     first column of the first row as 64-bit integer, 0 for none
//     GetLastChangedRows, BeginTransaction ("SAVEPOINT name" / "BEGIN [kind]"),
//     Commit ("RELEASE name" / "COMMIT"), SetTimeout, AddParamInt/Float/Text/Null
//   TSQLiteTable      a stepping cursor: Eof, Next, ColumnCount, FieldIndex,
//                     FieldAsInteger (by index or upper-cased column name)
//   ESQLiteException  every failure; texts:
//     "Error executing SQL" (prepare failed), "Could not prepare SQL statement"
//     (nothing to run), "Error executing SQL statement" (step not done),
//     "Could not retrieve data" (step failed while reading rows); each followed,
//     when the connection holds an error code, by
//     ".\r\nError [<code>]: <code text>.\r\n\"<statement>\": <SQLite's message>"
//     Field lookups: "Field not found in dataset: <name>",
//     "Field <name> Not found. Empty dataset".
//   SQLiteErrorText(code)  the code table, "Unknown SQLite Error Code \"<n>\"" otherwise
//
// Connections use the file layer of SQLiteVfs.h. A connection belongs to one
// thread at a time (it is opened without SQLite's per-connection lock).
// The pending parameters are cleared after every statement, whether it ran or not.
// Prepared statements are kept per connection (up to kStatementCacheSize texts)
// and reused with fresh bindings: a statement run once per token is parsed once
// per connection, and its upper-cased column names are made once. A text in use
// by an open table is prepared anew for a second user, so tables of the same
// text may be open at once. Statement texts are taken as views and copied only
// when kept or when an open table needs one for its error messages.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace chaffguard {

class ESQLiteException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string SQLiteErrorText(int code);

struct TSQliteParam {
  enum Kind { kInteger, kReal, kText, kNull };
  std::string name;
  Kind kind = kNull;
  int64_t int_value = 0;
  double real_value = 0;
  std::string text_value;
};

class TSQLiteDatabase;
struct SQLiteStatement;

class TSQLiteTable {
 public:
  TSQLiteTable(TSQLiteDatabase& db, std::string_view sql);
  ~TSQLiteTable();
  TSQLiteTable(const TSQLiteTable&) = delete;
  TSQLiteTable& operator=(const TSQLiteTable&) = delete;

  bool Eof() const { return eof_; }
  void Next();
  int ColumnCount() const { return static_cast<int>(columns_->size()); }
  int Row() const { return row_; }
  int FieldIndex(const std::string& name) const;
  int64_t FieldAsInteger(int index) const;
  int64_t FieldAsInteger(const std::string& name) const { return FieldAsInteger(FieldIndex(name)); }

 private:
  TSQLiteDatabase& db_;
  SQLiteStatement* kept_ = nullptr;  // the connection's kept statement, or null
  std::string own_sql_;              // the text when the statement is not kept
  std::string_view sql_;             // the kept statement's text or own_sql_
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<std::string> own_columns_;
  const std::vector<std::string>* columns_ = &own_columns_;
  bool eof_ = false;
  int row_ = 0;
};

class TSQLiteDatabase {
 public:
  explicit TSQLiteDatabase(const std::string& file_name);
  ~TSQLiteDatabase();
  TSQLiteDatabase(const TSQLiteDatabase&) = delete;
  TSQLiteDatabase& operator=(const TSQLiteDatabase&) = delete;

  void ExecSQL(std::string_view sql);
  std::unique_ptr<TSQLiteTable> GetTable(std::string_view sql);
  int64_t GetTableValue(std::string_view sql);
  int GetLastChangedRows() const;
  // True while a transaction or savepoint is open on this connection.
  bool InTransaction() const;
  void BeginTransaction(const std::string& name = "", const std::string& kind = "");
  void Commit(const std::string& name = "");
  void SetTimeout(int ms);

  void AddParamInt(const std::string& name, int64_t value);
  void AddParamFloat(const std::string& name, double value);
  void AddParamText(const std::string& name, const std::string& value);
  void AddParamNull(const std::string& name);

 private:
  friend class TSQLiteTable;
  friend struct StatementLease;
  static constexpr size_t kStatementCacheSize = 64;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // Prepares `sql` (or takes its kept statement) and binds the pending
  // parameters (the list is cleared whatever happens). Throws on failure.
  // `*kept` is the kept statement it came from, or null when it is the
  // caller's own; either way it goes back through Release.
  sqlite3_stmt* Prepare(std::string_view sql, SQLiteStatement** kept);
  void Release(sqlite3_stmt* stmt, SQLiteStatement* kept);
  [[noreturn]] void RaiseError(const std::string& what, std::string_view sql) const;

  sqlite3* db_ = nullptr;
  std::vector<TSQliteParam> params_;
  std::vector<TSQliteParam> binding_;  // the list being bound (see Prepare)
  std::unordered_map<std::string, std::unique_ptr<SQLiteStatement>, TextHash, std::equal_to<>>
      statements_;
};

}  // namespace chaffguard
