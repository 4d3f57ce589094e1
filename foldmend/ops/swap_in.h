// Putting an operation's new files in the place of a folder's old ones, with
// rollback: the old files go aside, the new ones take their names, and on a
// failure the old ones are put back. The work files' fate is decided here:
// removed when the old files stand as before, kept where they may be needed.
//
//   Placement          the work file `fresh` takes the name `target`; the
//                      old file under `target` goes to `aside` first
//   SwapResult         what happened, and the platform error of the step
//                      that failed (fs_last_error right after it)
//     kDone            the new files stand under the targets
//     kNothingMoved    the first old file could not go aside: nothing moved
//     kPutBack         a later step failed; the old files are back
//     kNotPutBack      a later step failed and putting back failed too
//
// The two variants, each with its own exact sequence of file operations:
//
//   SwapInRenamed(ctx, places, work)   compaction. Aside files left over
//     from an earlier run are removed first; the old files go aside in
//     order, each rename tried 5 times 500 ms apart. When one after the
//     first cannot, the work files are removed and the files already aside
//     put back. Then each new file is renamed to its target (never copied).
//     When one cannot, whatever stands under a target is renamed back to its
//     work name (when that name is free), the aside files are put back (the
//     last first, stopping at the first failure), and the work files are
//     removed only when all were put back. After success the folder's
//     entries are committed, and only then are the aside files removed (else
//     they stay for the next compaction to remove).
//   SwapInMoved(place, work)   repair, one file. The old file goes aside in
//     one try, as a backup that stays; when it cannot, the work file is
//     removed. The new file then moves in with fs_move (a committed copy
//     when it lies on another volume) and the folder's entries are
//     committed. When it cannot, the backup is renamed back and the work
//     file is kept.
//
// The work files are expected committed to the disk and closed before.
#pragma once

#include <string>
#include <vector>

#include "ops/op_context.h"
#include "ops/work_files.h"

namespace foldmend {

struct Placement {
  std::string fresh, target, aside;
};

struct SwapResult {
  enum Outcome { kDone, kNothingMoved, kPutBack, kNotPutBack } outcome = kDone;
  unsigned long code = 0;
};

SwapResult SwapInRenamed(OpContext& ctx, const std::vector<Placement>& places, WorkFiles& work);
SwapResult SwapInMoved(const Placement& place, WorkFiles& work);

}  // namespace foldmend
