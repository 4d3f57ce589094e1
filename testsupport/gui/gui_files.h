// Test helpers for window-driving programs: the folder of the running
// program and whole-file reads and writes through the Windows API.
#pragma once

#include <string>

namespace guitest {

// The folder of this program's executable, without a trailing backslash
// (in the ANSI code page, and as the system holds it).
std::string ProgramFolder();
std::wstring ProgramFolderW();
// The whole file, or "<missing>" when it cannot be opened.
std::string ReadWholeFile(const std::string& path);
// Creates or replaces the file; false on any failure.
bool WriteWholeFile(const std::string& path, const std::string& data);

}  // namespace guitest
