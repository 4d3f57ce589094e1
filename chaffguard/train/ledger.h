// The learning record of chaffguard-train: which messages were learnt, by
// digest (digest.h), kept outside the plug-in's databases in the data
// folder's "cgtrain.db3" (table learnt: digest TEXT PRIMARY KEY, spam
// INTEGER 1/0, dt INTEGER yyyymmdd).
//
//   AttachLedger(words_db, data_dir)  attaches the record to the words
//       connection as schema "cgtrain" (created when missing), so that the
//       counts of a message and its record are committed by one COMMIT of
//       that connection: SQLite commits a transaction over several rollback-
//       journal databases atomically through a super-journal, so a kill at
//       any point leaves either both (counts and record) or neither.
//   LedgerHas(db, digest), LedgerAdd(db, digest, spam, today), LedgerCount(db)
//
// Database errors propagate as ESQLiteException.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "storage/SQLiteWrap.h"

namespace chaffguard::train {

inline constexpr char kLedgerDbName[] = "cgtrain.db3";

void AttachLedger(TSQLiteDatabase& words_db, const std::string& data_dir);
bool LedgerHas(TSQLiteDatabase& db, const std::string& digest);
void LedgerAdd(TSQLiteDatabase& db, const std::string& digest, bool spam,
               const LocalDateTime& today);
std::int64_t LedgerCount(TSQLiteDatabase& db);

}  // namespace chaffguard::train
