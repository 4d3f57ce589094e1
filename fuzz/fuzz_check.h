// What the fuzz targets share besides their scratch folder (scratch_dir.h):
// a property check that stops the process where it failed, and whole-file
// reads and writes of the target's own scratch files, which must always work
// (a failure there stops the process too: it is no finding of the input).
//
//   FUZZ_CHECK(condition)          aborts with "check failed at line N"
//   ostrel_fuzz::WriteWholeFile(path, bytes), ReadWholeFile(path)
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ostrel_fuzz {

inline void CheckAt(bool ok, int line) {
  if (!ok) {
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
  }
}

inline void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  if (std::fclose(f) != 0) std::abort();
}

inline std::string ReadWholeFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) std::abort();
  std::string s;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  if (std::ferror(f) != 0) std::abort();
  std::fclose(f);
  return s;
}

}  // namespace ostrel_fuzz

#define FUZZ_CHECK(condition) ::ostrel_fuzz::CheckAt((condition), __LINE__)
