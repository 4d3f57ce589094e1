// AnsiText (Windows suites only; in testutil_win.cpp): a wide text in the
// ANSI code page, as the programs' narrow paths are. Characters the code
// page lacks become its default character; an empty text gives "".
#pragma once

#include <string>

namespace testutil {

std::string AnsiText(const std::wstring& wide);

}  // namespace testutil
