// The Win32 layer for real: a stand-in httpd.exe in a temporary distribution
// is installed as a service, started and stopped with "net", seen by the
// process snapshot, the port table and the service queries, and removed -
// all driven through tApache with a recording module view.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/text_encoding.h"
#include "core/apache.h"
#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/netstat.h"
#include "core/processes.h"
#include "core/services.h"
#include "core/text.h"
#include "core/translate.h"
#include "fakes.h"
#include "platform/platform_win32.h"
#include "recording_view.h"
#include "testutil.h"
#include "wine_fixture.h"

namespace {

using namespace control;
using control_test::LogEntry;
using control_test::RecordingLog;
using control_test::RecordingView;
using Lines = std::vector<LogEntry>;
namespace fs = std::filesystem;

LogEntry D(std::string t) { return {"Apache", std::move(t), ltDebug}; }
LogEntry I(std::string t) { return {"Apache", std::move(t), ltInfo}; }
LogEntry N(std::string t) { return {"Apache", std::move(t), ltDefault}; }

using control_test::ForceRemoveService;
using control_test::ThisFolder;
using control_test::WaitFor;

// Members are constructed in declaration order, and each later one binds to earlier ones: snap to
// process_list, table to tcp and snap, queries to scm, launch to launcher, env to all of them.
// Reordering them would bind references to members not yet built.
class WineApache : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCatalogue({});
    Config() = tConfig{};
    pid = GetCurrentProcessId();
    // Each test process gets its own port from its id, e.g. pid 1234 gives 21234. The range is
    // 20000 to 39999, and ApacheSSL takes the next port up.
    port = 20000 + static_cast<int>(pid % 20000);
    wchar_t tmp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tmp);
    folder = fs::path(tmp) / ("ostrel-control-wine-" + std::to_string(pid));
    fs::create_directories(folder / "apache" / "bin");
    // The root is lowercased and ends in a backslash, so the expected paths below are built by
    // plain concatenation from the same string the controller uses.
    Process().root = LowerAscii(common::WideToUtf8(folder.wstring())) + "\\";
    exe = Process().root + "apache\\bin\\httpd.exe";
    fs::copy_file(ThisFolder() / "ostrel_test_httpd.exe", folder / "apache" / "bin" / "httpd.exe");
  }
  void TearDown() override {
    ForceRemoveService(service);
    std::error_code ec;
    WaitFor([&] { return fs::remove_all(folder, ec) != static_cast<std::uintmax_t>(-1) && !ec; },
            5);
    // Config and Process are process-wide, so they are reset to keep this test's root and ports
    // from leaking into the next test.
    Config() = tConfig{};
    Process() = ProcessValues{};
  }
  // Writes the settings the panel and the stand-in read, and loads them.
  void WriteSettings(const std::string& name) {
    // The name is kept with white space removed, the form the controller quotes in its commands
    // and log lines.
    service = RemoveWhiteSpace(name);
    // Debug=1 turns on the debug lines the expectations list. Apache takes port and ApacheSSL port
    // + 1.
    std::string ini = "[Common]\r\nDebug=1\r\nDebuglevel=1\r\n[ServiceNames]\r\nApache=" + name +
                      "\r\n[ServicePorts]\r\nApache=" + std::to_string(port) +
                      "\r\nApacheSSL=" + std::to_string(port + 1) + "\r\n";
    testutil::WriteFile((folder / "ostrel-control.ini").string(), ini);
    LoadSettings(Config(), Process().root + "ostrel-control.ini", box);
    // An empty box means loading the settings raised no message.
    ASSERT_TRUE(box.shown.empty());
    ASSERT_EQ(Config().ServicePorts.Apache, port);
  }
  std::vector<std::vector<std::string>> StandinCalls() {
    return control_test::StandinCalls(folder / "apache" / "bin" / "standin-args.txt");
  }

  std::uint32_t pid = 0;
  int port = 0;
  fs::path folder;
  std::string exe, service;
  control_test::RecordingMessageBox box;
  RecordingLog log;
  win::WinProcessList process_list;
  tProcesses snap{process_list};
  win::WinTcpTable tcp;
  tNetstatTable table{tcp, snap};
  win::WinServiceManager scm;
  ServiceQueries queries{scm};
  win::WinLauncher launcher;
  Launch launch{launcher};
  RecordingView view;
  ModuleEnv env{snap, table, queries, launch, view};
};

TEST_F(WineApache, InstallStartSeeStopAndRemoveTheService) {
  WriteSettings("ostrel-test-apache-" + std::to_string(pid));
  // q is the service name in double quotes, as it appears in the install and net commands.
  const std::string q = "\"" + service + "\"";
  tApache m(env);
  EXPECT_FALSE(m.isService);
  // Before installing, the constructor reports the missing service and then checks the default
  // port.
  EXPECT_EQ(log.lines, (Lines{D("请检查服务名 (name=" + q + "): Apache 服务没有安装"),
                              D("Apache提示：服务未安装"), D("正在检查默认端口...")}));
  snap.UpdateList();
  table.UpdateTable();
  m.UpdateStatus();
  EXPECT_FALSE(m.isRunning);
  EXPECT_EQ(view.colour, StatusColour::kButtonFace);

  // Install through the server's own installer, elevated.
  log.lines.clear();
  m.ServiceInstall();
  EXPECT_EQ(log.lines,
            (Lines{N("Apache 安装服务..."), D("start \"" + exe + " -k install -n " + q + "\"")}));
  // Across this test the status reads 4 right after install and after stop, 3 once started, and 1
  // once removed.
  EXPECT_EQ(queries.GetServiceStatus(service), 4);
  const std::string configured = queries.GetServiceConfigPath(service);
  EXPECT_TRUE(ContainsText(configured, exe)) << configured;
  log.lines.clear();
  m.CheckIsService();
  EXPECT_TRUE(m.isService);
  EXPECT_EQ(view.service_image, kImageService);
  EXPECT_EQ(log.lines, (Lines{D("请检查服务名 (name=" + q + "): Apache 服务安装启动正常"),
                              D("Apache 服务路径: " + configured)}));

  // Start through "net start".
  log.lines.clear();
  m.Start();
  EXPECT_EQ(log.lines, (Lines{D("正在检查默认端口..."), N("尝试启动 Apache 服务..."),
                              D("命令执行 \"net start " + q + "\""), D("返回代码: 0")}));
  // WaitFor polls every 100 ms, 200 times by default, and then checks once more.
  ASSERT_TRUE(WaitFor([&] { return queries.GetServiceStatus(service) == 3; }));

  // The snapshot sees the server below the root, the service queries name it.
  snap.UpdateList();
  std::uint32_t server = 0;
  // Only an httpd.exe below the root counts, so any other server on the machine is ignored. If
  // several match, the last one wins.
  for (const auto& e : snap.ProcessList2) {
    if (LowerAscii(e.name) == "httpd.exe" &&
        ContainsText(snap.GetProcessPath(e.pid), Process().root))
      server = e.pid;
  }
  ASSERT_NE(server, 0u);
  EXPECT_TRUE(ContainsText(snap.GetProcessPath(server), exe)) << snap.GetProcessPath(server);
  EXPECT_EQ(queries.GetServicePathForPID(server), configured);
  // An id with no matching service yields an empty path.
  EXPECT_EQ(queries.GetServicePathForPID(0xFFFFFFF0u), "");

  // The port table holds the listening row (its owner is not reliable under Wine).
  ASSERT_TRUE(WaitFor([&] {
    table.UpdateTable();
    for (const auto& r : table.Rows()) {
      if (r.local_port == static_cast<std::uint32_t>(port) && r.state == 2) return true;
    }
    return false;
  }));
  for (const auto& r : table.Rows()) {
    if (r.local_port == static_cast<std::uint32_t>(port) && r.state == 2) {
      EXPECT_EQ(IPAddrToString(r.local_addr), "127.0.0.1");
    }
  }
  // Only the call's success is checked, not which process id it returns.
  EXPECT_GE(table.isPortInUsePID(static_cast<std::uint32_t>(port)), 0);

  log.lines.clear();
  m.UpdateStatus();
  EXPECT_TRUE(m.isRunning);
  EXPECT_EQ(m.PIDList, (std::vector<std::uint32_t>{server}));
  EXPECT_EQ(view.pid_caption, std::to_string(server));
  EXPECT_EQ(view.colour, StatusColour::kLightGreen);
  EXPECT_EQ(view.start_stop_caption, "Stop");
  EXPECT_EQ(view.tray_image, kTrayRunning);
  // UpdateStatus logs a state change once, at info level.
  EXPECT_EQ(log.lines, (Lines{I("检测到状态变化: Running")}));

  // Stop through "net stop": only the status change follows.
  log.lines.clear();
  m.Stop();
  EXPECT_EQ(log.lines, (Lines{N("尝试停止 Apache 服务..."), D("命令执行 \"net stop " + q + "\""),
                              D("返回代码: 0")}));
  // Both the service status and the snapshot must show the server gone before UpdateStatus runs;
  // otherwise the snapshot could still list it as running.
  ASSERT_TRUE(WaitFor([&] { return queries.GetServiceStatus(service) == 4; }));
  ASSERT_TRUE(WaitFor([&] {
    snap.UpdateList();
    for (const auto& e : snap.ProcessList2) {
      if (e.pid == server) return false;
    }
    return true;
  }));
  log.lines.clear();
  m.UpdateStatus();
  EXPECT_FALSE(m.isRunning);
  EXPECT_EQ(view.colour, StatusColour::kButtonFace);
  EXPECT_EQ(log.lines, (Lines{I("检测到状态变化: Stopped")}));

  // Remove.
  log.lines.clear();
  m.ServiceUnInstall();
  EXPECT_EQ(log.lines,
            (Lines{N("卸载服务..."), D("start \"" + exe + " -k uninstall -n " + q + "\"")}));
  EXPECT_EQ(queries.GetServiceStatus(service), 1);
  // Once the service is deleted, the configured path query returns this error text.
  EXPECT_EQ(queries.GetServiceConfigPath(service), "ERROR: Service Not Found");
  // The start by the service manager shows up as the middle call, "-k runservice". The install and
  // uninstall calls each receive the service name as a single argument.
  EXPECT_EQ(StandinCalls(),
            (std::vector<std::vector<std::string>>{{"-k", "install", "-n", service},
                                                   {"-k", "runservice"},
                                                   {"-k", "uninstall", "-n", service}}));
}

TEST_F(WineApache, ServiceNameWithShellCharactersStaysOneArgument) {
  const std::string marker = "pwned" + std::to_string(pid);
  // The quote, ampersands and redirect would create the marker file if a command interpreter split
  // the name.
  WriteSettings("ostrel-test-apache-" + std::to_string(pid) + "-x\" & echo >" + marker + " & \"");
  // RemoveWhiteSpace strips the blanks but keeps the quotes and ampersands, so the controller
  // receives them.
  ASSERT_EQ(service, "ostrel-test-apache-" + std::to_string(pid) + "-x\"&echo>" + marker + "&\"");
  wchar_t cwd[MAX_PATH * 4] = {};
  GetCurrentDirectoryW(MAX_PATH * 4, cwd);
  // The working directory is moved into the temporary folder, so a redirect relative to it would
  // land where the checks below look. It is restored afterwards.
  SetCurrentDirectoryW(folder.wstring().c_str());
  {
    tApache m(env);
    m.ServiceInstall();
    m.CheckIsService();
    EXPECT_TRUE(m.isService);
    m.Start();
    EXPECT_TRUE(WaitFor([&] { return queries.GetServiceStatus(service) == 3; }));
    m.Stop();
    // Up to 10 seconds are allowed for the stop. The result is not asserted, because only the
    // argument handling is under test.
    WaitFor([&] { return queries.GetServiceStatus(service) != 3; }, 10);
    m.ServiceUnInstall();
  }
  SetCurrentDirectoryW(cwd);
  auto calls = StandinCalls();
  // Only the first and last calls are fixed; the number of start calls in between may vary.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front(), (std::vector<std::string>{"-k", "install", "-n", service}));
  EXPECT_EQ(calls.back(), (std::vector<std::string>{"-k", "uninstall", "-n", service}));
  for (const auto& c : calls) EXPECT_NE(c.size(), 0u);
  EXPECT_FALSE(fs::exists(folder / marker));
  EXPECT_FALSE(fs::exists(folder / "apache" / "bin" / marker));
  EXPECT_FALSE(fs::exists(fs::path(cwd) / marker));
  EXPECT_EQ(queries.GetServiceStatus(service), 1);
}

}  // namespace
