#include "testutil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace testutil {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  const fs::path base = fs::temp_directory_path();
  fs::create_directories(base);
  std::random_device rd;
  // Suites run in parallel (and start processes that make scratch folders of
  // their own): a name already taken is never reused.
  for (;;) {
    char name[32];
    std::snprintf(name, sizeof name, "ostrel-%08x%08x", static_cast<unsigned>(rd()),
                  static_cast<unsigned>(rd()));
    path_ = base / name;
    if (fs::create_directory(path_)) return;
  }
}

ScratchDir::ScratchDir(fs::path dir) : path_(std::move(dir)), owned_(false) {}

ScratchDir::ScratchDir(ScratchDir&& o) noexcept : path_(std::move(o.path_)), owned_(o.owned_) {
  o.owned_ = false;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (owned_) fs::remove_all(path_, ec);
}

ScratchDir ScratchDir::View(const std::string& dir) { return ScratchDir(fs::path(dir)); }

std::vector<std::string> ScratchDir::List() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string data = ReadFile(path), cur;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
      lines.push_back(cur);
      cur.clear();
      ++i;
    } else {
      cur += data[i];
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

namespace {
std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}
}  // namespace

TempEnv::TempEnv(std::optional<std::string> tmp, std::optional<std::string> temp)
    : saved_tmp_(GetEnv("TMP")), saved_temp_(GetEnv("TEMP")) {
  SetEnv("TMP", tmp);
  SetEnv("TEMP", temp);
}

TempEnv::~TempEnv() {
  SetEnv("TMP", saved_tmp_);
  SetEnv("TEMP", saved_temp_);
}

}  // namespace testutil
