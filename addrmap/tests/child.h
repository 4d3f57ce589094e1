// Starts the real addrmap program as a process of its own, for the tests
// that need several programs at once. The program is the one the build puts
// in the folder above the test program's; a cross build's 32-bit Linux
// program goes through ADDRMAP_TEST_RUNNER (the runner the tests run under).
// Per-system code: child_posix.cpp, child_win32.cpp.
#pragma once

#include <string>
#include <vector>

namespace addrmap_test {

// Starts addrmap with `args` (after the program name), its standard output
// and error going to the file `output`. Returns a handle for WaitChild, or -1.
// The child inherits this process's environment (TMP, TEMP).
long long StartChild(const std::vector<std::string>& args, const std::string& output);

// Waits for the child and returns its exit status; -1 when it did not end
// normally or the handle is -1.
int WaitChild(long long handle);

}  // namespace addrmap_test
