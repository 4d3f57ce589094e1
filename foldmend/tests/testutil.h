// Helpers for the foldmend tests: a scratch directory and a context whose
// message output is recorded and whose waits are instant.
#pragma once

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "context.h"
#include "fileio.h"

namespace foldmend_test {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("fm-" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    if (owned_) fs::remove_all(path_, ec);
  }
  ScratchDir(ScratchDir&& o) noexcept : path_(std::move(o.path_)), owned_(o.owned_) { o.owned_ = false; }
  std::string str() const { return path_.string(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Lists an existing directory that it does not own (nothing is removed).
  static ScratchDir View(const std::string& dir) { return ScratchDir(dir); }
  std::vector<std::string> List() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  explicit ScratchDir(const std::string& dir) : path_(dir), owned_(false) {}
  fs::path path_;
  bool owned_ = true;
};

struct Recorded {
  foldmend::Context ctx;
  std::string text;  // every emitted line, concatenated
  Recorded() {
    ctx.out.set_sink([this](int, const std::string& t) { text += t; });
    ctx.sleep = [](unsigned) {};
  }
};

inline bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// While it lives, file operations of one kind on paths ending in `tail` fail
// from the n-th one on (counted from 1), `times` of them (0: all that
// follow). fired() counts the failures made.
class FailFileOp {
 public:
  FailFileOp(foldmend::FileOp op, std::string tail, int n = 1, int times = 1)
      : op_(op), tail_(std::move(tail)), n_(n), times_(times) {
    foldmend::set_fault_hook([this](foldmend::FileOp op, const std::string& path) {
      if (op != op_ || !EndsWith(path, tail_) || ++seen_ < n_) return false;
      if (times_ > 0 && fired_ >= times_) return false;
      ++fired_;
      return true;
    });
  }
  ~FailFileOp() { foldmend::set_fault_hook(nullptr); }
  int fired() const { return fired_; }

 private:
  foldmend::FileOp op_;
  std::string tail_;
  int n_, times_, seen_ = 0, fired_ = 0;
};

}  // namespace foldmend_test
