// SelectFolder: the system's folder browser, file-system folders only, in the
// new dialog style, opening at `initial` (preselected when it exists).
// Answers the chosen folder (at most 260 characters) or "" on cancel. Only
// Windows has one: elsewhere the answer is always "".
#pragma once

#include <string>

namespace chaffguard {

std::string SelectFolder(void* owner, const std::string& title, const std::string& initial);

}  // namespace chaffguard
