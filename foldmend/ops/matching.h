// The walk over the folders that a path names, the path's name part possibly
// a wildcard: what check, fix IDs and compaction do for "every match".
//
//   ForEachMatchingFolder(ctx, path, no_match, op)
//     calls op(folder, name) for each name that list_matches(path) gives,
//     in that order, with folder = the path's directory part + name; stops
//     at the first op that returns a non-zero status and returns it; 0 when
//     every op returned 0. When nothing matches, op is never called and the
//     result is kNoMatchStatus, after "#041 No matching folder files
//     found." when no_match is NoMatch::kReport (nothing when kSilent).
#pragma once

#include <functional>
#include <string>

#include "ops/op_context.h"

namespace foldmend {

enum class NoMatch { kSilent, kReport };
constexpr int kNoMatchStatus = 1;

using FolderOp = std::function<int(const std::string& folder, const std::string& name)>;

int ForEachMatchingFolder(OpContext& ctx, const std::string& path, NoMatch no_match,
                          const FolderOp& op);

}  // namespace foldmend
