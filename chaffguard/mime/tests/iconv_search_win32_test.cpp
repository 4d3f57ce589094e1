// Where the Windows iconv loader looks: beside the module holding the
// converter, then the system folder, never the current folder. Each case
// copies the probe program (iconv_probe_win32.cpp) into a folder of its own,
// with or without the stand-in libiconv-2.dll beside it, and starts it with a
// current folder that holds a planted libiconv-2.dll (planted_iconv_dll.cpp),
// which leaves a marker file when it is loaded.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/module_directory_win32.h"
#include "testutil.h"

namespace chaffguard::mime {
namespace {

namespace fs = std::filesystem;

struct SearchCase {
  const char* label;
  const wchar_t* module_folder;  // the probe's folder, inside the scratch folder
  bool stand_in_beside;          // the stand-in libiconv-2.dll beside the probe
};

fs::path BuiltFile(const wchar_t* relative) { return fs::path(ProgramDirectory() + relative); }

// The origin text of a library loaded from `path` (characters beyond ASCII as '?').
std::string OriginOf(const fs::path& path) {
  std::string s;
  for (wchar_t c : path.wstring()) s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return s;
}

// Runs `exe` with `current` as its current folder; its exit status, or -1.
long RunIn(const fs::path& exe, const fs::path& current) {
  std::wstring command = L"\"" + exe.wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      current.c_str(), &si, &pi)) {
    return -1;
  }
  CloseHandle(pi.hThread);
  DWORD status = static_cast<DWORD>(-1);
  if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(pi.hProcess, &status)) {
    TerminateProcess(pi.hProcess, 1);
    status = static_cast<DWORD>(-1);
  }
  CloseHandle(pi.hProcess);
  return static_cast<long>(status);
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(IconvSearch, NeverLoadsADllPlantedInTheCurrentFolder) {
  const fs::path probe = BuiltFile(L"iconv-probe\\chaffguard_iconv_probe.exe");
  const fs::path planted = BuiltFile(L"iconv-planted\\libiconv-2.dll");
  const fs::path stand_in = BuiltFile(L"libiconv-2.dll");
  for (const fs::path& built : {probe, planted, stand_in}) ASSERT_TRUE(fs::exists(built)) << built;

  const SearchCase cases[] = {
      {"nothing beside the module", L"probe", false},
      {"the stand-in beside the module", L"probe", true},
      {"the stand-in beside the module, folder name beyond ASCII", L"pr\u00f3be \u4e2d\u6587",
       true},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.label);
    testutil::ScratchDir scratch;
    const fs::path module = scratch.Path() / c.module_folder;
    const fs::path current = scratch.Path() / L"current";
    fs::create_directory(module);
    fs::create_directory(current);
    fs::copy_file(probe, module / probe.filename());
    fs::copy_file(planted, current / L"libiconv-2.dll");
    if (c.stand_in_beside) fs::copy_file(stand_in, module / L"libiconv-2.dll");

    ASSERT_EQ(RunIn(module / probe.filename(), current), 0);
    EXPECT_FALSE(fs::exists(current / L"libiconv-2.dll.loaded"))
        << "the DLL planted in the current folder was loaded";
    const std::string want = c.stand_in_beside
                                 ? OriginOf(module / L"libiconv-2.dll") + "\r\nstand-in\r\n"
                                 : std::string("(none)\r\n-\r\n");
    EXPECT_EQ(ReadAll(module / L"probe-result.txt"), want);
  }
}

}  // namespace
}  // namespace chaffguard::mime
