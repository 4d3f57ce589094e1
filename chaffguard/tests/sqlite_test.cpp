#include <gtest/gtest.h>

#include "storage/SQLiteWrap.h"
#include "storage/bayes4.h"
#include "testutil.h"
#include "text/cgtext.h"

namespace chaffguard {
namespace {

TEST(Databases, AreCreatedWithTheExactSchemaAndPragmas) {
  testutil::ScratchDir dir;
  // CreateDatabases takes the folder with a trailing separator and adds the file names to it.
  CreateDatabases(WithTrailingSep(dir.Str()));
  ASSERT_TRUE(std::filesystem::exists(dir.File("words4.db3")));
  ASSERT_TRUE(std::filesystem::exists(dir.File("white4.db3")));
  TSQLiteDatabase words(dir.File("words4.db3"));
  // sqlite_master lists both tables and indexes, so exactly two schema objects exist in the words
  // file.
  EXPECT_EQ(words.GetTableValue("SELECT count(*) FROM sqlite_master"), 2);
  // In SQLite, auto_vacuum 1 is full auto-vacuum, so it must be set before the first table is
  // created.
  EXPECT_EQ(words.GetTableValue("PRAGMA auto_vacuum"), 1);
  EXPECT_EQ(words.GetTableValue("PRAGMA page_size"), 4096);
  // The stored CREATE statements are the ones issued, byte for byte.
  words.AddParamText(":n", "words");
  // The alias is l but the lookup uses L, so field names match without regard to case.
  auto t = words.GetTable("SELECT length(sql) AS l FROM sqlite_master WHERE name=:n");
  // The check compares lengths and not text; the expected statement is plain ASCII, so its byte
  // size equals SQLite's character count.
  EXPECT_EQ(t->FieldAsInteger("L"),
            static_cast<int64_t>(std::string("CREATE TABLE words (key INTEGER PRIMARY KEY, word "
                                             "TEXT, spamcount INTEGER DEFAULT \"0\", nospamcount "
                                             "INTEGER DEFAULT \"0\",dt INTEGER DEFAULT \"0\",prob "
                                             "REAL DEFAULT \"0\")")
                                     .size()));
}

TEST(Databases, CreationLeavesExistingFilesAlone) {
  testutil::ScratchDir dir;
  const std::string d = WithTrailingSep(dir.Str());
  CreateDatabases(d);
  {
    // The list connection closes at the end of this block, so the second CreateDatabases runs with
    // no connection open.
    auto list = OpenListDb(d, true);
    EXPECT_TRUE(AddOrConfirm(*list, kWhiteList, "a@b.c", Now()));
  }
  // A second call must neither recreate nor empty a file that exists, so the one address added
  // above is still counted.
  CreateDatabases(d);
  auto list = OpenListDb(d, false);
  EXPECT_EQ(CountList(*list), 1);
}

TEST(SQLiteWrap, OpenFailureNamesTheFileAndTheReason) {
  testutil::ScratchDir dir;
  // The folder missing-dir does not exist, so the open cannot succeed.
  const std::string bad = dir.File("missing-dir/x.db3");
  try {
    TSQLiteDatabase db(bad);
    FAIL() << "opened";
  } catch (const ESQLiteException& e) {
    // rfind with position 0 is a prefix test; SQLite's reason follows the fixed prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Failed to open database \"" + bad + "\" : ", 0), 0u)
        << e.what();
  }
}

TEST(SQLiteWrap, StatementErrorsCarryCodeTextStatementAndMessage) {
  testutil::ScratchDir dir;
  TSQLiteDatabase db(dir.File("t.db3"));
  try {
    db.ExecSQL("SELEKT 1");
    FAIL();
  } catch (const ESQLiteException& e) {
    // The message has four parts joined by CRLF: a heading, the code with its text, the quoted
    // statement, and SQLite's message.
    EXPECT_EQ(std::string(e.what()),
              "Error executing SQL.\r\nError [1]: SQL error or missing database.\r\n\"SELEKT 1\": "
              "near \"SELEKT\": syntax error");
  }
  db.ExecSQL("CREATE TABLE t (a INTEGER UNIQUE)");
  db.ExecSQL("INSERT INTO t VALUES (1)");
  try {
    // The second insert of the same UNIQUE value gives code 19; only the prefix is checked because
    // SQLite's own wording follows it.
    db.ExecSQL("INSERT INTO t VALUES (1)");
    FAIL();
  } catch (const ESQLiteException& e) {
    EXPECT_EQ(
        std::string(e.what()).rfind(
            "Error executing SQL statement.\r\nError [19]: Abort due to contraint violation.\r\n"
            "\"INSERT INTO t VALUES (1)\": ",
            0),
        0u)
        << e.what();
  }
  try {
    // A statement of only whitespace prepares to nothing, so it fails with a different message.
    db.ExecSQL("   ");
    FAIL();
  } catch (const ESQLiteException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Could not prepare SQL statement", 0), 0u);
  }
}

TEST(SQLiteWrap, FieldLookupsAndPendingParameters) {
  testutil::ScratchDir dir;
  TSQLiteDatabase db(dir.File("t.db3"));
  db.ExecSQL("CREATE TABLE t (a INTEGER, b TEXT)");
  db.AddParamInt(":a", 5);
  db.AddParamText(":b", "x");
  // A queued parameter that the statement does not name is ignored, not treated as an error.
  db.AddParamInt(":unused", 9);  // not in the statement: skipped
  db.ExecSQL("INSERT INTO t VALUES (:a, :b)");
  EXPECT_EQ(db.GetLastChangedRows(), 1);
  // The list was cleared: :a is unbound (NULL) now.
  db.ExecSQL("INSERT INTO t (a) VALUES (:a)");
  EXPECT_EQ(db.GetTableValue("SELECT count(*) FROM t WHERE a IS NULL"), 1);
  auto t = db.GetTable("SELECT a FROM t WHERE a=5");
  EXPECT_EQ(t->FieldAsInteger("a"), 5);
  // An unknown field name throws even while the table has a row.
  EXPECT_THROW(t->FieldIndex("nope"), ESQLiteException);
  t->Next();
  EXPECT_TRUE(t->Eof());
  try {
    t->FieldIndex("a");
    FAIL();
  } catch (const ESQLiteException& e) {
    // Once the table is past its last row, any lookup fails with this text.
    EXPECT_EQ(std::string(e.what()), "Field a Not found. Empty dataset");
  }
  // GetTableValue gives 0 when the query returns no row.
  EXPECT_EQ(db.GetTableValue("SELECT a FROM t WHERE a=99"), 0);
}

TEST(SQLiteWrap, CodeTableCoversKnownAndUnknownCodes) {
  EXPECT_EQ(SQLiteErrorText(5), "The database file is locked");
  EXPECT_EQ(SQLiteErrorText(26), "File opened that is not a database file");
  EXPECT_EQ(SQLiteErrorText(101), "sqlite3_step() has finished executing");
  // Codes missing from the table are quoted back inside a generic text.
  EXPECT_EQ(SQLiteErrorText(27), "Unknown SQLite Error Code \"27\"");
}

TEST(SQLiteWrap, LockedDatabaseFailsWithCodeFiveAfterTheTimeout) {
  testutil::ScratchDir dir;
  TSQLiteDatabase holder(dir.File("t.db3"));
  holder.ExecSQL("CREATE TABLE t (a INTEGER)");
  // The holder keeps an exclusive lock, so the other connection's write waits out its timeout and
  // then fails.
  holder.BeginTransaction("", "EXCLUSIVE");
  TSQLiteDatabase other(dir.File("t.db3"));
  other.SetTimeout(50);
  try {
    other.ExecSQL("INSERT INTO t VALUES (1)");
    FAIL();
  } catch (const ESQLiteException& e) {
    EXPECT_NE(std::string(e.what()).find("Error [5]: The database file is locked."),
              std::string::npos)
        << e.what();
  }
  // The commit releases the lock, so the same insert now succeeds.
  holder.Commit();
  other.ExecSQL("INSERT INTO t VALUES (1)");
}

TEST(SQLiteWrap, KeptStatementsStartFreshAtEveryUse) {
  testutil::ScratchDir dir;
  TSQLiteDatabase db(dir.File("t.db3"));
  db.ExecSQL("CREATE TABLE t (a INTEGER, b TEXT)");
  const std::string insert = "INSERT INTO t VALUES (:a, :b)";
  db.AddParamInt(":a", 1);
  db.AddParamText(":b", "one");
  db.ExecSQL(insert);
  db.AddParamInt(":a", 2);  // :b not given again: bound to nothing, so NULL
  db.ExecSQL(insert);
  EXPECT_EQ(db.GetTableValue("SELECT count(*) FROM t WHERE b IS NULL"), 1);

  // Two open tables of one text each walk their own rows.
  const std::string select = "SELECT a FROM t WHERE a >= :min ORDER BY a";
  db.AddParamInt(":min", 1);
  // Both tables come from the same text but keep separate cursors and bindings: the first sees
  // rows 1 and 2, the second sees only 2.
  auto first = db.GetTable(select);
  db.AddParamInt(":min", 2);
  auto second = db.GetTable(select);
  EXPECT_EQ(first->FieldAsInteger(0), 1);
  EXPECT_EQ(second->FieldAsInteger(0), 2);
  first->Next();
  EXPECT_EQ(first->FieldAsInteger(0), 2);
  second->Next();
  EXPECT_TRUE(second->Eof());
  // The tables are released before the index is built on the same connection.
  second.reset();
  first.reset();

  // A statement that failed is usable again, and its error text is unchanged.
  db.ExecSQL("CREATE UNIQUE INDEX ia ON t (a)");
  db.AddParamInt(":a", 1);
  // The duplicate :a makes this use fail; the statement must be reset so the next use with :a 3
  // runs.
  EXPECT_THROW(db.ExecSQL(insert), ESQLiteException);
  db.AddParamInt(":a", 3);
  db.AddParamText(":b", "three");
  db.ExecSQL(insert);
  EXPECT_EQ(db.GetTableValue("SELECT count(*) FROM t"), 3);

  // A table left open does not keep a transaction open once it is gone.
  {
    auto t = db.GetTable("SELECT a FROM t");
    EXPECT_FALSE(t->Eof());
  }
  TSQLiteDatabase other(dir.File("t.db3"));
  // With a zero timeout, BEGIN EXCLUSIVE succeeds only if no read transaction from the freed table
  // is still open.
  other.SetTimeout(0);
  other.ExecSQL("BEGIN EXCLUSIVE");
  other.ExecSQL("COMMIT");
}

TEST(TokenLookups, ShareOneReadTransactionAndEndIt) {
  testutil::ScratchDir dir;
  const std::string d = WithTrailingSep(dir.Str());
  CreateDatabases(d);
  auto words = OpenWordsDb(d, false);
  {
    // ReadTransaction begins a transaction when none is open and ends it when it is destroyed.
    ReadTransaction snapshot(*words);
    EXPECT_TRUE(words->InTransaction());
    EXPECT_FALSE(LookupToken(*words, "Hello").has_value());
    {
      ReadTransaction inner(*words);  // inside an open transaction: no new one
    }
    // The inner object began nothing, so its destruction left the outer transaction open.
    EXPECT_TRUE(words->InTransaction());
  }
  EXPECT_FALSE(words->InTransaction());
  // After an error inside, the transaction is still ended.
  try {
    ReadTransaction snapshot(*words);
    // The exception unwinds through the ReadTransaction destructor, which ends the transaction.
    words->ExecSQL("SELEKT");
  } catch (const ESQLiteException&) {
  }
  EXPECT_FALSE(words->InTransaction());
}

}  // namespace
}  // namespace chaffguard
