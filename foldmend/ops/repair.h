// Repair: rebuilds a folder's index from its master file.
//
//   looks_like_master(f)  the file holds a folder header (128 bytes) and then
//     nothing, or messages: the first begins with a header line ("Name:"),
//     or a Ctrl+Z ends one. A repair refuses any other file (#078) and
//     leaves it as it was.
//   clean_master(master, temp)  copies the master to temp without NUL bytes
//     and without a Ctrl+Z that directly follows a written one; 0 failed
//     (#072/#073 emitted), 1 bytes were dropped, 2 nothing to drop.
//   repair_folder(ctx, master)  1 or 0. When cleaning dropped bytes, the
//     master moves to its backup (".old" appended; #075 if that fails, also
//     when the backup exists) and the cleaned copy, committed to the disk,
//     takes its name (#076/#077): by a rename, or from another volume
//     (TEMP elsewhere) by fs_move's committed copy beside the master
//     (SwapInMoved, ops/swap_in.h).
//     Then one IMESSAGE per message from the header parser (#008 for a
//     rejected message, which gets no record), new IDs "XXXXXXXX.CNR" where
//     X-VTFLAGS gives none, and the header counters (56 = messages without
//     flag 0x80; 58, 60, 80, 82 = 0). A master that cannot be read, or whose
//     header cannot be written back, fails the repair with "#006".
//
// A master that is missing while a compaction's aside copy or the repair's
// own backup exists (the previous operation was stopped while the files
// changed places) is first put back from there; the repair then goes on.
#pragma once

#include <functional>
#include <string>

#include "ops/op_context.h"
#include "platform/fileio.h"

namespace foldmend {

bool LooksLikeMaster(File& f);
int CleanMaster(OpContext& ctx, const std::string& master, const std::string& temp);
// What a successful rebuild put into the new index.
struct RepairSummary {
  unsigned records = 0;  // index records written
  unsigned new_ids = 0;  // of them, messages that had no ID and were given one
};

int RepairFolder(OpContext& ctx, const std::string& master,
                 const std::function<const char*(const char*)>& getenv_fn,
                 RepairSummary* summary = nullptr);

}  // namespace foldmend
