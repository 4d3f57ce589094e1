// ScratchDir: a private temporary folder for one fuzz target process, made
// on first use under /tmp and removed with everything in it when the process
// ends normally (after a crash it stays, with the state the input left).
//
//   ScratchDir::Get(prefix)   the folder (made once per process; prefix only
//                             names it); aborts when it cannot be made
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ostrel_fuzz {

class ScratchDir {
 public:
  static const std::string& Get(const char* prefix) {
    static const ScratchDir dir(prefix);
    return dir.path_;
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

 private:
  explicit ScratchDir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string path_;
};

}  // namespace ostrel_fuzz
