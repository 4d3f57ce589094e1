// Compaction: copies every message not marked deleted (flag 0x00040000)
// into a new master, in index order, with renumbered records whose length
// excludes the one Ctrl+Z written after each message, and puts the new pair
// in place of the old one. Refuses folders that do not pass the check (#026;
// 17 is the check's number for duplicate IDs).
//
//   compact_folder(ctx, path)    1 or 0; messages #018..#026 and "#51"
//   compact_matching(ctx, path)  every match of a wildcard path; silent
//                                when nothing matches (ops/matching.h)
//
// Replacing the files: the old index and master are first renamed aside
// (their names with ".cmp" appended), then the two work files take the
// folder's names, and only then are the aside files removed. A process
// stopped at any point leaves either the old folder, the new one, or a
// master that the next repair finds (it puts an aside master back first).
// When a work file cannot take its name, the old files are put back, and
// the "#51" lines say whether that worked (only then is no repair needed).
// The work files are committed to the disk and closed, and (POSIX) the
// folder's directory entries committed, before the old files move aside;
// the aside files are removed only after the new names were committed.
// (The work files are a WorkFiles, ops/work_files.h; the replacing is
// SwapInRenamed of ops/swap_in.h.)
#pragma once

#include <string>

#include "ops/op_context.h"

namespace foldmend {

int CompactFolder(OpContext& ctx, const std::string& path);
void CompactMatching(OpContext& ctx, const std::string& path);

}  // namespace foldmend
