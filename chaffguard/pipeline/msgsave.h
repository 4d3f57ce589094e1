// Replacing a message file safely.
//
//   ReplaceFileLines(path, lines)  replaces the file with the lines, each
//       followed by CR LF, through OverwriteFile (wholefile.h), so the file
//       holds either its old text or the complete new one. Throws
//       std::runtime_error "Cannot write <path>" when that fails (no
//       temporary file is left then and the old file is as it was).
#pragma once

#include <string>
#include <vector>

namespace chaffguard {

void ReplaceFileLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace chaffguard
