/*
 * Calls an operation on each folder that a possibly wildcard path names, stopping at the first
 * non-zero status it returns.
 */
#include "ops/matching.h"

#include "files/winfs.h"
#include "folder/format.h"

namespace foldmend {

int ForEachMatchingFolder(OpContext& ctx, const std::string& path, NoMatch no_match,
                          const FolderOp& op) {
  auto names = ListMatches(path);
  if (names.empty()) {
    if (no_match == NoMatch::kReport) ctx.Emit(0, "#041 No matching folder files found.\r\n");
    return kNoMatchStatus;
  }
  std::string dir = DirPart(path);
  for (const auto& name : names) {
    // The directory part and the listed name are joined without adding a separator.
    int status = op(dir + name, name);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace foldmend
