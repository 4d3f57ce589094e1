// The program's start, shared by the entry points of each platform
// (app/main_*.cpp): takes the command line without the program name and
// a function that ends the process at once, as a kill would; returns the
// exit code.
#pragma once

#include <string>

namespace foldmend {

int Run(const std::string& command_line, void (*kill_self)());

}  // namespace foldmend
