// libFuzzer target over the mailbox move's settings patch: any bytes as a
// user's VMAIL.INI, patched to a new mailbox location.
//
// Checks: the patch succeeds; the patched file has the same lines, each
// ending in CR LF, in the same order, every one unchanged except "Home
// mailbox location" keys, whose value becomes the new location; when the
// location could be read before, it reads back as the new one; no file is
// left beside the settings file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "command/context.h"
#include "ops/move.h"
#include "scratch_dir.h"
#include "files/winfs.h"
#include "fuzz_check.h"

namespace {

const std::string& Dir() { return ostrel_fuzz::ScratchDir::Get("fm-vmail-fuzz"); }

// The lines of a text file: cut at LF, trailing CRs taken off; a final LF
// ends the last line instead of starting an empty one.
std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = next;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Text files: a NUL byte ends nothing in them, but the C library's line
  // reading cannot carry it; such files are not settings files.
  if (input.find('\0') != std::string_view::npos) return 0;
  const std::string ini = Dir() + "/VMAIL.INI";
  {
    std::FILE* f = std::fopen(ini.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
  }
  foldmend::Context ctx;
  std::string old_location;
  const bool had_location = foldmend::ReadMailboxLocation(ctx, ini, old_location);
  const std::string new_dir = "D:\\Mail\\New Place";
  FUZZ_CHECK(foldmend::PatchSettings(ctx, ini, new_dir) == 1);

  const std::string patched = ostrel_fuzz::ReadWholeFile(ini);
  const std::vector<std::string> before = LinesOf(input);
  const std::vector<std::string> after = LinesOf(patched);
  FUZZ_CHECK(after.size() == before.size());
  std::size_t crlf = 0;
  for (std::size_t i = 0; i + 1 < patched.size(); ++i)
    crlf += patched[i] == '\r' && patched[i + 1] == '\n';
  FUZZ_CHECK(crlf == after.size() && (patched.empty() || patched.ends_with("\r\n")));
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    FUZZ_CHECK(foldmend::IstartsWith(before[i], "Home mailbox location"));
    const std::size_t eq = before[i].find('=');
    FUZZ_CHECK(eq != std::string::npos && after[i].ends_with(new_dir) &&
               after[i].compare(0, eq + 1, before[i], 0, eq + 1) == 0);
  }
  std::string location;
  FUZZ_CHECK(foldmend::ReadMailboxLocation(ctx, ini, location) == had_location);
  if (had_location) FUZZ_CHECK(location == new_dir);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(Dir())) files += e.is_regular_file();
  FUZZ_CHECK(files == 1);
  return 0;
}
