#include <gtest/gtest.h>

#include <string>

#include "common/shared_library.h"

namespace {

struct SystemLibrary {
  const char* name;
  const char* symbol;
};
const SystemLibrary kSystemLibraries[] = {{"libc.so.6", "strlen"}, {"libm.so.6", "cos"}};

TEST(SharedLibraryPosix, SystemLibrariesLoadByNameWithTheirSymbols) {
  for (const SystemLibrary& l : kSystemLibraries) {
    std::string error;
    void* lib = common::LoadSystemLibrary(l.name, &error);
    ASSERT_NE(lib, nullptr) << l.name << ": " << error;
    EXPECT_NE(common::LibrarySymbol(lib, l.symbol), nullptr) << l.symbol;
    EXPECT_EQ(common::LibrarySymbol(lib, "no_such_export_anywhere"), nullptr);
    common::UnloadLibrary(lib);
  }
}

// A library file is taken from where its path says (here the current folder),
// never found through the system's search.
TEST(SharedLibraryPosix, ALibraryFileIsNotSearchedFor) {
  for (const SystemLibrary& l : kSystemLibraries) {
    std::string error;
    EXPECT_EQ(common::LoadLibraryFile(l.name, &error), nullptr) << l.name;
    EXPECT_NE(error.find(l.name), std::string::npos) << error;
  }
}

}  // namespace
