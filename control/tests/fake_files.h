// A file layer over the real disk whose Nth call fails: a failing write
// leaves the first half of its bytes in the file, as a full disk would.
#pragma once

#include <string>
#include <vector>

#include "core/file_layer.h"

namespace control_test {

class FailingFiles : public control::IFileLayer {
 public:
  int fail_call = 0;               // 1-based number of the call to fail; 0: none fails
  std::vector<std::string> calls;  // "exists PATH", "write PATH", "remove PATH", "rename FROM"

  bool Exists(const std::string& path) override {
    calls.push_back("exists " + path);
    if (Failing()) return false;  // the system could not tell
    return control::DiskFiles().Exists(path);
  }
  control::FileStatus WriteWhole(const std::string& path, std::string_view bytes) override {
    calls.push_back("write " + path);
    if (!Failing()) return control::DiskFiles().WriteWhole(path, bytes);
    (void)control::DiskFiles().WriteWhole(path, bytes.substr(0, bytes.size() / 2));
    return control::FileStatus::Failed("No space left on device", true);
  }
  control::FileStatus Remove(const std::string& path) override {
    calls.push_back("remove " + path);
    if (Failing()) return control::FileStatus::Failed("Permission denied");
    return control::DiskFiles().Remove(path);
  }
  control::FileStatus Rename(const std::string& from, const std::string& to) override {
    calls.push_back("rename " + from);
    if (Failing()) return control::FileStatus::Failed("Access is denied");
    return control::DiskFiles().Rename(from, to);
  }

 private:
  bool Failing() { return static_cast<int>(calls.size()) == fail_call; }
};

}  // namespace control_test
