#include "common/shared_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testutil.h"

namespace {

// A file that is no library, and a path where there is none: neither loads,
// and the reason names the file.
TEST(SharedLibrary, WhatIsNoLibraryDoesNotLoadAndSaysWhy) {
  testutil::ScratchDir dir;
  const std::filesystem::path text = dir.Path() / "not-a-library.dll";
  testutil::WriteFile(text.string(), "plain text");
  const std::filesystem::path kPaths[] = {text, dir.Path() / "missing.dll"};
  for (const std::filesystem::path& path : kPaths) {
    std::string error;
    EXPECT_EQ(common::LoadLibraryFile(path, &error), nullptr) << path;
    EXPECT_NE(error.find(path.filename().string()), std::string::npos) << error;
    EXPECT_EQ(common::LoadLibraryFile(path), nullptr) << path;  // no error text asked for
  }
}

TEST(SharedLibrary, UnloadOfNothingIsHarmless) { common::UnloadLibrary(nullptr); }

}  // namespace
