// Test helper: UTF-8 <-> UTF-16 for texts read from or sent to windows.
#pragma once

#include <string>

namespace guitest {

std::string Utf8(const std::wstring& wide);
std::wstring Wide(const std::string& utf8);

}  // namespace guitest
