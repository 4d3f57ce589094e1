// A test seam of the plug-in's file layer (wholefile.h): the nth operation of
// a kind fails, as a full disk, a locked file or a lost network share would
// make it fail.
//
// Kinds: reads, writes, renames and deletes of files, closes, the flush that
// commits a new file to the disk, and the step that puts a finished file in
// place (OverwriteFile's rename over the old file and WriteNewFile's naming
// of the new one, counted apart from the renames of other files).
//
//   FailFileOps(op, nth, count)  makes the nth call of that kind from now on
//       fail (1 = the next one), and the `count` - 1 calls of that kind after
//       it too (count < 0: every later call); FailFileOps(op, 0) ends it.
//   FileOpFails(op)  called by the file layer once per operation of that
//       kind: true when this call is to fail.
// A failing write puts the first half of its bytes in the file, as a full
// disk would; a failing close has written everything; a failing read answers
// FileRead::kFailed with nothing read; a failing rename or delete changes
// nothing; a failing flush or replacement has written the new file but
// fails before it takes the old one's place. Counts are per process (per copy
// of the plug-in's code) and per kind.
#pragma once

#include <atomic>

namespace chaffguard {

enum class FileOp { kRead, kWrite, kRename, kDelete, kClose, kFlush, kReplace };
inline constexpr int kFileOpKinds = 7;

// One kind's plan.
struct FaultPlan {
  std::atomic<int> until_first{0};  // calls left before the first failing one; 0: off
  std::atomic<int> failing{0};      // failing calls left once reached; < 0: all
};
inline FaultPlan g_file_fault_plans[kFileOpKinds];

inline FaultPlan& FaultPlanOf(FileOp op) { return g_file_fault_plans[static_cast<int>(op)]; }

inline void FailFileOps(FileOp op, int nth, int count = 1) {
  FaultPlan& p = FaultPlanOf(op);
  p.failing = nth > 0 ? count : 0;
  p.until_first = nth > 0 ? nth : 0;
}

inline bool FileOpFails(FileOp op) {
  FaultPlan& p = FaultPlanOf(op);
  if (p.until_first.load() <= 0) return false;
  if (p.until_first > 1) {
    --p.until_first;
    return false;
  }
  if (p.failing == 0) {
    p.until_first = 0;
    return false;
  }
  if (p.failing > 0 && --p.failing == 0) p.until_first = 0;
  return true;
}

}  // namespace chaffguard
