// A temporary distribution for the Windows tests of the module controllers:
// a root folder below the temp folder, stand-in programs copied into it, the
// settings file the panel and the stand-ins read, the real platform pieces
// and a recording module view. The root's name holds blanks and
// " & copy nul pwned & ": a command line that let the command interpreter
// split it would create the marker file "pwned".
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/text_encoding.h"
#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/module.h"
#include "core/netstat.h"
#include "core/processes.h"
#include "core/services.h"
#include "core/text.h"
#include "core/translate.h"
#include "fakes.h"
#include "gui_files.h"
#include "platform/platform_win32.h"
#include "recording_message_box.h"
#include "recording_view.h"
#include "testutil.h"

namespace control_test {

namespace fs = std::filesystem;
using Lines = std::vector<LogEntry>;

inline bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

inline fs::path ThisFolder() { return fs::path(guitest::ProgramFolderW()); }

// Removes the service whatever state a failed test left it in.
inline void ForceRemoveService(const std::string& name) {
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!scm) return;
  if (SC_HANDLE svc = OpenServiceW(scm, common::Utf8ToWide(name).c_str(),
                                   SERVICE_STOP | DELETE | SERVICE_QUERY_STATUS)) {
    SERVICE_STATUS st;
    ControlService(svc, SERVICE_CONTROL_STOP, &st);
    DeleteService(svc);
    CloseServiceHandle(svc);
  }
  CloseServiceHandle(scm);
}

// The arguments of every call of a stand-in, from its standin-args.txt.
inline std::vector<std::vector<std::string>> StandinCalls(const fs::path& args_file) {
  std::string text = testutil::ReadFile(args_file.string());
  std::vector<std::vector<std::string>> calls(1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    if (line == "--")
      calls.emplace_back();
    else
      calls.back().push_back(line);
  }
  calls.pop_back();
  return calls;
}

class WineModule : public ::testing::Test {
 protected:
  static constexpr const char kMarker[] = "pwned";

  void SetUp() override {
    control::SetCatalogue({});
    control::Config() = control::tConfig{};
    pid = GetCurrentProcessId();
    port = 20000 + static_cast<int>(pid % 2000) * 10;
    wchar_t tmp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tmp);
    base = fs::path(tmp) / ("ostrel-modules-" + std::to_string(pid));
    folder = base / "dist & copy nul pwned & x";
    fs::create_directories(folder);
    control::Process().root = control::LowerAscii(common::WideToUtf8(folder.wstring())) + "\\";
    wchar_t cwd_buf[MAX_PATH * 4] = {};
    GetCurrentDirectoryW(MAX_PATH * 4, cwd_buf);
    cwd = cwd_buf;
    SetCurrentDirectoryW(base.wstring().c_str());
  }
  void TearDown() override {
    for (const auto& s : services) ForceRemoveService(s);
    EndStandins();
    SetCurrentDirectoryW(cwd.wstring().c_str());
    EXPECT_FALSE(fs::exists(base / kMarker));
    EXPECT_FALSE(fs::exists(folder / kMarker));
    EXPECT_FALSE(fs::exists(cwd / kMarker));
    std::error_code ec;
    WaitFor([&] { return fs::remove_all(base, ec) != static_cast<std::uintmax_t>(-1) && !ec; }, 5);
    control::Config() = control::tConfig{};
    control::Process() = control::ProcessValues{};
  }
  // Copies the stand-in program into the root as rel.
  void Install(const char* standin, const std::string& rel) {
    const fs::path to = folder / rel;
    fs::create_directories(to.parent_path());
    fs::copy_file(ThisFolder() / standin, to);
  }
  // Writes the settings file with debug lines on and the given sections'
  // lines, and loads it.
  void WriteSettings(const std::string& lines) {
    testutil::WriteFile((folder / "ostrel-control.ini").string(),
                        "[Common]\r\nDebug=1\r\nDebuglevel=1\r\n" + lines);
    control::LoadSettings(control::Config(), control::Process().root + "ostrel-control.ini", box);
    ASSERT_TRUE(box.shown.empty());
  }
  // The processes named name whose path lies below the root.
  std::vector<std::uint32_t> Running(const std::string& name) {
    snap.UpdateList();
    std::vector<std::uint32_t> out;
    for (const auto& e : snap.ProcessList2) {
      if (control::LowerAscii(e.name) == name &&
          control::ContainsText(snap.GetProcessPath(e.pid), control::Process().root)) {
        out.push_back(e.pid);
      }
    }
    return out;
  }
  // Ends what a failed test left running below the root (the stand-ins it
  // started), by id.
  void EndStandins() {
    snap.UpdateList();
    for (const auto& e : snap.ProcessList2) {
      if (!control::ContainsText(snap.GetProcessPath(e.pid), control::Process().root)) continue;
      if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, e.pid)) {
        TerminateProcess(h, 1);
        CloseHandle(h);
      }
    }
  }
  bool Listening(int p) {
    table.UpdateTable();
    for (const auto& r : table.Rows()) {
      if (r.local_port == static_cast<std::uint32_t>(p) && r.state == 2) return true;
    }
    return false;
  }
  void Tick(control::tBaseModule& m) {
    snap.UpdateList();
    table.UpdateTable();
    m.UpdateStatus();
  }

  std::uint32_t pid = 0;
  int port = 0;
  fs::path base, folder, cwd;
  std::vector<std::string> services;  // removed at the end whatever happened
  RecordingMessageBox box;
  RecordingLog log;
  control::win::WinProcessList process_list;
  control::tProcesses snap{process_list};
  control::win::WinTcpTable tcp;
  control::tNetstatTable table{tcp, snap};
  control::win::WinServiceManager scm;
  control::ServiceQueries queries{scm};
  control::win::WinLauncher launcher;
  control::Launch launch{launcher};
  RecordingView view;
  control::ModuleEnv env{snap, table, queries, launch, view};
};

}  // namespace control_test
