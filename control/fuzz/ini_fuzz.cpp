// libFuzzer target over the control panel's settings file: any bytes as the
// ini text and as the settings file beside the program.
//
// Checks, beyond running clean under ASan and UBSan:
//   - IniText gives back its input byte for byte (Text() == input);
//   - setting a key of section [fz] to the value it already has changes no
//     byte; a new value reads back, and setting the old one again keeps
//     every other key's value;
//   - LoadSettings + SaveSettings is a fixed point: saving what was loaded
//     from the saved file writes the same bytes again, and never reports an
//     error for a file it can read and write.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "config.h"
#include "ini.h"
#include "messagebox.h"
#include "scratch_dir.h"

namespace {

void CheckAt(bool ok, int line) {
  if (!ok) {
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
  }
}
#define Check(condition) CheckAt((condition), __LINE__)

class CountingBox : public control::IMessageBox {
 public:
  void ShowError(const std::string& text) override {
    ++errors;
    last = text;
  }
  int errors = 0;
  std::string last;
};

const std::string& SettingsFile() {
  static const std::string path = ostrel_fuzz::ScratchDir::Get("control-ini-fuzz") + "/panel.ini";
  return path;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  if (std::fclose(f) != 0) std::abort();
}

std::string ReadFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) std::abort();
  std::string s;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

bool PlainValue(std::string_view v) {
  if (v.empty()) return true;
  if (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t') return false;
  return v.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  control::IniText ini(input);
  Check(ini.Text() == input);
  const auto before = ini.Get("fz", "k");
  const auto other = ini.Get("fz", "other");
  if (before) {
    ini.Set("fz", "k", *before);
    Check(ini.Text() == input);
  }
  ini.Set("fz", "k", "new value");
  Check(ini.Get("fz", "k") == std::optional<std::string>("new value"));
  Check(ini.Get("fz", "other") == other);
  if (before && PlainValue(*before)) {
    ini.Set("fz", "k", *before);
    Check(ini.Get("fz", "k") == before);
  }

  const std::string& path = SettingsFile();
  WriteFile(path, input);
  CountingBox box;
  control::tConfig first;
  control::LoadSettings(first, path, box);
  control::SaveSettings(first, path, box);
  Check(box.errors == 0);
  const std::string saved = ReadFile(path);
  control::tConfig second;
  control::LoadSettings(second, path, box);
  control::SaveSettings(second, path, box);
  Check(box.errors == 0);
  Check(ReadFile(path) == saved);
  return 0;
}
