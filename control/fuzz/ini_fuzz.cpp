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

#include "common/ini_text.h"
#include "core/config.h"
#include "fuzz_check.h"
#include "platform/messagebox.h"
#include "scratch_dir.h"

namespace {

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

bool PlainValue(std::string_view v) {
  if (v.empty()) return true;
  if (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t') return false;
  return v.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  common::IniText ini(input);
  FUZZ_CHECK(ini.Text() == input);
  const auto before = ini.Get("fz", "k");
  const auto other = ini.Get("fz", "other");
  if (before) {
    ini.Set("fz", "k", *before);
    FUZZ_CHECK(ini.Text() == input);
  }
  ini.Set("fz", "k", "new value");
  FUZZ_CHECK(ini.Get("fz", "k") == std::optional<std::string>("new value"));
  FUZZ_CHECK(ini.Get("fz", "other") == other);
  if (before && PlainValue(*before)) {
    ini.Set("fz", "k", *before);
    FUZZ_CHECK(ini.Get("fz", "k") == before);
  }

  const std::string& path = SettingsFile();
  ostrel_fuzz::WriteWholeFile(path, input);
  CountingBox box;
  control::tConfig first;
  control::LoadSettings(first, path, box);
  control::SaveSettings(first, path, box);
  FUZZ_CHECK(box.errors == 0);
  const std::string saved = ostrel_fuzz::ReadWholeFile(path);
  control::tConfig second;
  control::LoadSettings(second, path, box);
  control::SaveSettings(second, path, box);
  FUZZ_CHECK(box.errors == 0);
  FUZZ_CHECK(ostrel_fuzz::ReadWholeFile(path) == saved);
  return 0;
}
