// The platform's directory separator: '\\' on Windows, '/' elsewhere; the
// common library's (common/path_rules.h) under the name the plug-in and its
// programs use. Paths they build join their parts with it.
#pragma once

#include "common/path_rules.h"

namespace chaffguard {

inline constexpr const char& kPathSep = common::kPathSeparator;

}  // namespace chaffguard
