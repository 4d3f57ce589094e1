/*
 * Thin SQL helpers over the attached "cgtrain" schema, all run through the words connection so
 * that they share its transaction. Each binds its named parameters just before its statement.
 */
#include "train/ledger.h"

#include "platform/path_utf8.h"
#include "text/cgtext.h"

namespace chaffguard::train {

void AttachLedger(TSQLiteDatabase& words_db, const std::string& data_dir) {
  words_db.AddParamText(":f", PathToUtf8(JoinPath(data_dir, kLedgerDbName)));
  words_db.ExecSQL("ATTACH DATABASE :f AS cgtrain");
  words_db.ExecSQL(
      "CREATE TABLE IF NOT EXISTS cgtrain.learnt (digest TEXT PRIMARY KEY, spam INTEGER, dt INTEGER)");
}

bool LedgerHas(TSQLiteDatabase& db, const std::string& digest) {
  db.AddParamText(":d", digest);
  // digest is the primary key, so the count is 0 or 1.
  return db.GetTableValue("SELECT count(*) FROM cgtrain.learnt WHERE digest=:d") > 0;
}

void LedgerAdd(TSQLiteDatabase& db, const std::string& digest, bool spam,
               const LocalDateTime& today) {
  db.AddParamText(":d", digest);
  db.AddParamInt(":s", spam ? 1 : 0);
  db.AddParamText(":dt", DateNumber(today));
  // A digest already recorded breaks the primary key, and the error propagates.
  db.ExecSQL("INSERT INTO cgtrain.learnt (digest, spam, dt) VALUES (:d, :s, :dt)");
}

std::int64_t LedgerCount(TSQLiteDatabase& db) {
  return db.GetTableValue("SELECT count(*) FROM cgtrain.learnt");
}

}  // namespace chaffguard::train
