#include <gtest/gtest.h>

#include <string>

#include "common/shared_library.h"

namespace {

struct SystemLibrary {
  const wchar_t* name;
  const char* symbol;
};
const SystemLibrary kSystemLibraries[] = {{L"iphlpapi.dll", "GetExtendedTcpTable"},
                                          {L"version.dll", "GetFileVersionInfoW"}};

TEST(SharedLibraryWin32, SystemLibrariesLoadFromTheSystemFolderWithTheirSymbols) {
  for (const SystemLibrary& l : kSystemLibraries) {
    std::string error;
    void* lib = common::LoadSystemLibrary(l.name, &error);
    ASSERT_NE(lib, nullptr) << error;
    EXPECT_NE(common::LibrarySymbol(lib, l.symbol), nullptr) << l.symbol;
    EXPECT_EQ(common::LibrarySymbol(lib, "NoSuchExportAnywhere"), nullptr);
    common::UnloadLibrary(lib);
  }
}

// A system library's bare name as a library file is a file in the current
// folder, where there is none: the system folder is not searched.
TEST(SharedLibraryWin32, ALibraryFileIsNotSearchedFor) {
  for (const SystemLibrary& l : kSystemLibraries) {
    std::string error;
    EXPECT_EQ(common::LoadLibraryFile(l.name, &error), nullptr) << error;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
