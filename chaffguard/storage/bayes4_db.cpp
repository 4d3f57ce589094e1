/*
 * Creates and opens the two plug-in databases and runs the statements on their word and address
 * tables. New files are built under a random name and moved into place. Each connection gets a
 * busy timeout and a synchronous setting, and the words connection also gets a persistent journal.
 * WriteLock, Savepoint and ReadTransaction scope transactions so that several statements share one
 * lock and end together, also while an exception unwinds. Every statement queues its named
 * parameters right before it runs, because the connection clears the queue after each statement.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <random>

#include "platform/filelock.h"
#include "storage/bayes4.h"
#include "text/cgtext.h"

namespace chaffguard {

namespace {
// SQLite applies auto_vacuum and page_size only before the first table exists, so these run ahead
// of the CREATE TABLE.
const char* const kPragmas[] = {
    "PRAGMA auto_vacuum = 1",
    "PRAGMA encoding = \"UTF-8\"",
    "PRAGMA page_size = 4096",
};

// The database is made complete under a private name and then given its
// own name only if no other process made it meanwhile: nobody ever opens a
// half-made database, and a failed creation leaves nothing behind.
void CreateIfMissing(const std::string& path, const char* table, const char* index) {
  std::error_code ec;
  // An error while checking counts as missing, so creation is attempted and its own failure gets
  // reported.
  if (std::filesystem::exists(path, ec)) return;
  std::random_device rd;
  const std::string work = path + ".new" + std::to_string(rd()) + std::to_string(rd());
  try {
    // The connection lives only inside the try block, so it is closed before the file is renamed
    // or removed.
    TSQLiteDatabase db(work);
    for (const char* p : kPragmas) db.ExecSQL(p);
    db.ExecSQL(table);
    db.ExecSQL(index);
  } catch (...) {
    std::filesystem::remove(work, ec);
    throw;
  }
  // When the rename fails, another process's file is left in place and the work file is dropped.
  if (!MoveFileNoReplace(work, path)) std::filesystem::remove(work, ec);
}

constexpr int kKeptJournalBytes = 1 << 20;

std::unique_ptr<TSQLiteDatabase> Open(const std::string& path, bool forced_writes) {
  auto db = std::make_unique<TSQLiteDatabase>(path);
  db->SetTimeout(kBusyTimeoutMs);
  db->ExecSQL(forced_writes ? "PRAGMA SYNCHRONOUS=NORMAL" : "PRAGMA SYNCHRONOUS=OFF");
  return db;
}

// "BEGIN IMMEDIATE" ... "COMMIT" around a read-then-write group; committed
// also on the way out of an error, like the other groups.
class WriteLock {
 public:
  explicit WriteLock(TSQLiteDatabase& db) : db_(db) { db_.BeginTransaction("", "IMMEDIATE"); }
  ~WriteLock() noexcept(false) {
    // uncaught_ is taken at construction, so a lock made while another exception unwinds can still
    // tell whether a new one is leaving its own scope. Errors from COMMIT are swallowed only
    // during unwinding, since a second exception there would end the process.
    if (std::uncaught_exceptions() > uncaught_) {
      try {
        db_.Commit();
      } catch (...) {
      }
    } else {
      db_.Commit();
    }
  }

 private:
  TSQLiteDatabase& db_;
  int uncaught_ = std::uncaught_exceptions();
};

// Releases a savepoint when the scope ends, also on the way out of an error.
// Outside a transaction the savepoint is taken under the write lock first:
// a deferred transaction that reads and then writes can be refused at once
// (SQLITE_BUSY without waiting) while another process commits.
class Savepoint {
 public:
  Savepoint(TSQLiteDatabase& db, std::string name) : db_(db), name_(std::move(name)) {
    // Inside an existing transaction the savepoint just nests and takes no lock of its own. If
    // opening the savepoint throws, lock_ is destroyed with the object and commits the immediate
    // transaction.
    if (!db_.InTransaction()) lock_.emplace(db_);
    db_.BeginTransaction(name_);
  }
  ~Savepoint() noexcept(false) {
    if (std::uncaught_exceptions() > uncaught_) {
      try {
        db_.Commit(name_);
      } catch (...) {
      }
    } else {
      db_.Commit(name_);
    }
  }

 private:
  std::optional<WriteLock> lock_;  // committed after the savepoint is released
  TSQLiteDatabase& db_;
  std::string name_;
  int uncaught_ = std::uncaught_exceptions();
};

// The results are eight-digit yyyymmdd values, which sort in date order, so "dt < cutoff" picks
// rows last written before that day.
std::string DaysAgo(const LocalDateTime& today, int days) {
  return DateNumber(AddDays(today, -static_cast<long>(days)));
}
}  // namespace

void CreateDatabases(const std::string& data_dir) {
  CreateIfMissing(JoinPath(data_dir, kWordsDbName),
                  "CREATE TABLE words (key INTEGER PRIMARY KEY, word TEXT, spamcount INTEGER "
                  "DEFAULT \"0\", nospamcount INTEGER DEFAULT \"0\",dt INTEGER DEFAULT \"0\",prob "
                  "REAL DEFAULT \"0\")",
                  "CREATE INDEX wordidx ON words (word)");
  CreateIfMissing(JoinPath(data_dir, kListDbName),
                  "CREATE TABLE white (key INTEGER PRIMARY KEY, kind INTEGER DEFAULT \"0\", mail "
                  "TEXT, dt INTEGER DEFAULT \"0\")",
                  "CREATE INDEX mailidx ON white (mail)");
}

std::unique_ptr<TSQLiteDatabase> OpenWordsDb(const std::string& data_dir, bool forced_writes) {
  auto db = Open(JoinPath(data_dir, kWordsDbName), forced_writes);
  db->ExecSQL("PRAGMA temp_store = MEMORY");
  // Nearly every call writes this database. Its journal is kept between
  // transactions (header zeroed) instead of being made and removed for each
  // one, and cut back to kKeptJournalBytes after a large transaction.
  db->GetTable("PRAGMA journal_mode = PERSIST");
  db->GetTable("PRAGMA journal_size_limit = " + std::to_string(kKeptJournalBytes));
  return db;
}

std::unique_ptr<TSQLiteDatabase> OpenListDb(const std::string& data_dir, bool forced_writes) {
  return Open(JoinPath(data_dir, kListDbName), forced_writes);
}

ReadTransaction::ReadTransaction(TSQLiteDatabase& db)
    : db_(db), uncaught_(std::uncaught_exceptions()) {
  // When a transaction is already open, this object does nothing and leaves ending it to the
  // owner.
  if (!db_.InTransaction()) {
    db_.BeginTransaction();
    own_ = true;
  }
}

ReadTransaction::~ReadTransaction() noexcept(false) {
  if (!own_) return;
  if (std::uncaught_exceptions() > uncaught_) {
    try {
      db_.Commit();
    } catch (...) {
    }
  } else {
    db_.Commit();
  }
}

std::optional<StoredToken> LookupToken(TSQLiteDatabase& db, const std::string& word) {
  db.AddParamText(":word", word);
  // The word column is indexed by wordidx, and the fields are fetched by name, ignoring case.
  auto t = db.GetTable("SELECT key, spamcount, nospamcount FROM words WHERE word=:word LIMIT 1");
  if (t->Eof()) return std::nullopt;
  StoredToken s;
  s.key = t->FieldAsInteger("key");
  s.spamcount = t->FieldAsInteger("spamcount");
  s.nospamcount = t->FieldAsInteger("nospamcount");
  return s;
}

void WriteTokenList(TSQLiteDatabase& db, std::vector<TokenRecord> items,
                    const LocalDateTime& today) {
  // The vector is taken by value, so sorting leaves the caller's list untouched; a stable sort
  // keeps items with equal hashes in their given order.
  std::stable_sort(items.begin(), items.end(),
                   [](const TokenRecord& a, const TokenRecord& b) { return a.hash < b.hash; });
  const std::string dt = DateNumber(today);
  Savepoint sp(db, "Bay4Update2");
  for (const auto& item : items) {
    int64_t s = std::max<int64_t>(item.spam, 0);
    int64_t g = std::max<int64_t>(item.nospam, 0);
    // When either count passes one million, both are halved so their ratio stays about the same:
    // 1000001 spam and 10 non-spam become 500000 and 5.
    if (s > kHalveAbove || g > kHalveAbove) {
      s /= 2;
      g /= 2;
    }
    // A token left with no counts is removed by its key rather than stored.
    if (s == 0 && g == 0) {
      db.AddParamInt(":key", item.key);
      db.ExecSQL("DELETE FROM words WHERE key=:key");
      continue;
    }
    // Smoothed spam share (s+1)/(s+g+2); prob is its distance from 0.5, in the range 0 to 0.5. For
    // s=8, g=0: p=0.9, prob=0.4; for s=3, g=1: p≈0.667, prob≈0.167.
    long double p = (static_cast<long double>(s) + 1) / (static_cast<long double>(s + g) + 2);
    const double prob = static_cast<double>(std::fabs(p - 0.5L));
    db.AddParamInt(":sc", s);
    db.AddParamInt(":nc", g);
    db.AddParamText(":dt", dt);
    db.AddParamFloat(":pw", prob);
    // A stored token is updated in place; an unstored one is inserted and SQLite gives it a new
    // key.
    if (item.key > 0) {
      db.AddParamInt(":k", item.key);
      db.ExecSQL("UPDATE words SET spamcount=:sc, nospamcount=:nc, dt=:dt, prob=:pw WHERE key=:k");
    } else {
      db.AddParamText(":w", item.word);
      db.ExecSQL(
          "INSERT INTO words ( word, spamcount, nospamcount, prob, dt )VALUES ( :w, :sc, :nc, "
          ":pw, :dt)");
    }
  }
}

void TouchTokenList(TSQLiteDatabase& db, const std::vector<TokenRecord>& items,
                    const LocalDateTime& today) {
  const std::string dt = DateNumber(today);
  Savepoint sp(db, "Bay4UpdateDate2");
  for (const auto& item : items) {
    // Items never stored have no row whose date could be refreshed.
    if (item.key <= 0) continue;
    db.AddParamText(":dt", dt);
    db.AddParamInt(":k", item.key);
    db.ExecSQL("UPDATE words SET dt=:dt WHERE key=:k");
  }
}

int CleanNeutral(TSQLiteDatabase& db, const LocalDateTime& today, int old_days) {
  db.AddParamText(":dt", DaysAgo(today, old_days));
  // prob below 0.2 means a smoothed spam share between 0.3 and 0.7; for s=2, g=1 prob is 0.1, so
  // that token goes once it is older than the cutoff.
  db.ExecSQL("DELETE FROM words WHERE (dt < :dt) AND (prob < 0.2)");
  return db.GetLastChangedRows();
}

int CleanOld(TSQLiteDatabase& db, const LocalDateTime& today, int expire_days, int old_days) {
  int total = 0;
  // Three passes with rising strictness: everything older than expire_days, then rows older than
  // 3*old_days with fewer than 20 counts, then rows older than old_days with fewer than 5. With
  // old_days=30 the middle cutoff is 90 days. Each pass adds its own deleted-row count to the
  // total.
  Savepoint sp(db, "bay4CleanOldDatabase");
  db.AddParamText(":ds", DaysAgo(today, expire_days));
  db.ExecSQL("DELETE FROM words WHERE (dt < :ds)");
  total += db.GetLastChangedRows();
  db.AddParamText(":ds", DaysAgo(today, 3 * old_days));
  db.ExecSQL("DELETE FROM words WHERE (dt < :ds) AND (spamcount + nospamcount < 20)");
  total += db.GetLastChangedRows();
  db.AddParamText(":ds", DaysAgo(today, old_days));
  db.ExecSQL("DELETE FROM words WHERE (dt < :ds) AND (spamcount + nospamcount < 5)");
  total += db.GetLastChangedRows();
  return total;
}

int64_t CountWords(TSQLiteDatabase& db) { return db.GetTableValue("SELECT count(*) FROM words"); }

bool AddOrConfirm(TSQLiteDatabase& db, int kind, const std::string& address,
                  const LocalDateTime& today) {
  const std::string m = Lower(address);
  if (m.empty()) return false;
  // Another process may add the same address between the look-up and the
  // insert: holding the write lock across both keeps the entry unique.
  std::optional<WriteLock> lock;
  // The lock is declared before the table, so the table's statement is released before the lock
  // commits.
  if (!db.InTransaction()) lock.emplace(db);
  db.AddParamText(":m", m);
  db.AddParamInt(":kind", kind);
  auto t = db.GetTable("SELECT key FROM white WHERE mail=:m AND kind=:kind LIMIT 1");
  if (t->Eof()) {
    // Handing the statement back before the write leaves no half-read statement open on the
    // connection while the table changes; the parameters are queued again because the SELECT used
    // up the queue.
    t.reset();
    db.AddParamInt(":kind", kind);
    db.AddParamText(":m", m);
    db.AddParamText(":dt", DateNumber(today));
    db.ExecSQL("INSERT INTO white ( kind, mail, dt ) VALUES (:kind, :m, :dt)");
    return true;
  }
  const int64_t key = t->FieldAsInteger("key");
  t.reset();
  db.AddParamText(":dt", DateNumber(today));
  db.AddParamInt(":k", key);
  // An address already listed only has its date refreshed, and the call reports false.
  db.ExecSQL("UPDATE white SET dt=:dt WHERE key=:k");
  return false;
}

void RemoveListed(TSQLiteDatabase& db, int kind, const std::string& address) {
  const std::string m = Lower(address);
  if (m.empty()) return;
  db.AddParamText(":m", m);
  db.AddParamInt(":kind", kind);
  // Deletes every row matching the address and kind, including duplicates.
  db.ExecSQL("DELETE FROM white WHERE mail=:m AND kind=:kind");
}

bool IsListed(TSQLiteDatabase& db, int kind, const std::string& address) {
  const std::string m = Lower(address);
  if (m.empty()) return false;
  db.AddParamText(":m", m);
  db.AddParamInt(":kind", kind);
  // The count covers every matching row, so any match gives true.
  return db.GetTableValue("SELECT COUNT(*) FROM white WHERE mail=:m AND kind=:kind LIMIT 1") > 0;
}

int CleanList(TSQLiteDatabase& db, const LocalDateTime& today, int white_old_days) {
  db.AddParamText(":dt", DaysAgo(today, white_old_days));
  // Expiry applies to white and black entries alike.
  db.ExecSQL("DELETE FROM white WHERE (dt < :dt)");
  return db.GetLastChangedRows();
}

int64_t CountList(TSQLiteDatabase& db) { return db.GetTableValue("SELECT count(*) FROM white"); }

}  // namespace chaffguard
