// The MySQL, FileZilla, mail-server and Tomcat controllers for real: stand-in
// servers in a temporary distribution whose root holds " & copy nul pwned & "
// are installed as services, started, seen by the process snapshot, the port
// table and the service queries, stopped and removed, all through the
// controllers with a recording view; the marker file never appears.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/corvane.h"
#include "core/filezilla.h"
#include "core/mysql.h"
#include "core/tomcat.h"
#include "wine_fixture.h"

namespace {

using namespace control;
using control_test::Lines;
using control_test::LogEntry;
using control_test::StandinCalls;
using control_test::Tagged;
using control_test::WaitFor;
using Calls = std::vector<std::vector<std::string>>;
namespace fs = std::filesystem;

// Adds to the shared fixture a lookup of a process's window and the start, see and stop sequence
// common to the service modules.
class WineModules : public control_test::WineModule {
 protected:
  // Passed to MatchWindow through the LPARAM. found keeps the last window that matched.
  struct WindowSearch {
    DWORD pid;
    const wchar_t* title;
    HWND found;
  };

  // A window-enumeration callback has the system's calling convention (on
  // 32-bit Windows stdcall), which a lambda does not.
  static BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
    // The callback always returns TRUE, so every top-level window is visited, and a later match
    // replaces an earlier one.
    auto* s = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    wchar_t text[64] = {};
    // Titles are compared as read into 64 characters, at most 63 of them text.
    GetWindowTextW(hwnd, text, 64);
    if (owner == s->pid && std::wstring(text) == s->title) s->found = hwnd;
    return TRUE;
  }

  // The top-level window of process pid titled title, or null.
  static HWND WindowOf(std::uint32_t pid, const wchar_t* title) {
    WindowSearch search{pid, title, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // Runs the steps shared by the service modules: Start through "net", the
  // status tick that sees the server (and its port), Stop, the tick that
  // sees it gone. start_lines/stop_lines: the lines of Start and Stop.
  void StartSeeStop(TModule& m, const std::string& service, const std::string& binary, int own_port,
                    const Lines& start_lines, const Lines& stop_lines, const LogEntry& running,
                    const LogEntry& stopped) {
    log.lines.clear();
    m.Start();
    EXPECT_EQ(log.lines, start_lines);
    ASSERT_TRUE(WaitFor([&] { return queries.GetServiceStatus(service) == 3; }));
    ASSERT_TRUE(WaitFor([&] { return Listening(own_port); }));
    // Exactly one server process below the root must exist, so PIDList can be compared with it
    // directly.
    const auto server = Running(binary);
    ASSERT_EQ(server.size(), 1u);
    // The path the service manager gives for the process equals the service's configured path,
    // which ties the running process to this service.
    EXPECT_EQ(queries.GetServicePathForPID(server[0]), queries.GetServiceConfigPath(service));
    log.lines.clear();
    Tick(m);
    EXPECT_TRUE(m.isRunning);
    EXPECT_EQ(m.PIDList, server);
    EXPECT_EQ(view.colour, StatusColour::kLightGreen);
    EXPECT_EQ(view.tray_image, kTrayRunning);
    EXPECT_EQ(log.lines, (Lines{running}));
    // Listening rows carry no owner under Wine: the port label stays empty.
    EXPECT_GE(table.isPortInUsePID(static_cast<std::uint32_t>(own_port)), 0);

    log.lines.clear();
    m.Stop();
    EXPECT_EQ(log.lines, stop_lines);
    ASSERT_TRUE(WaitFor([&] { return queries.GetServiceStatus(service) == 4; }));
    ASSERT_TRUE(WaitFor([&] { return Running(binary).empty(); }));
    log.lines.clear();
    Tick(m);
    EXPECT_FALSE(m.isRunning);
    EXPECT_EQ(view.colour, StatusColour::kButtonFace);
    EXPECT_EQ(log.lines, (Lines{stopped}));
  }
};

TEST_F(WineModules, MySQLInstallStartSeeStopAndRemove) {
  const Tagged l{"mysql"};
  const std::string name = "ostrel test mysql " + std::to_string(pid) + " \" & copy nul pwned & \"";
  // Listed so TearDown removes the service whatever happens.
  services.push_back(name);
  Install("ostrel_test_mysqld.exe", "mysql\\bin\\mysqld.exe");
  testutil::WriteFile((folder / "mysql" / "bin" / "my.ini").string(),
                      "[mysqld]\r\nport=" + std::to_string(port) + "\r\n");
  WriteSettings("[ServiceNames]\r\nMySQL=" + name +
                "\r\n[ServicePorts]\r\nMySQL=" + std::to_string(port) + "\r\n");
  ASSERT_EQ(Config().ServiceNames.MySQL, name);
  const std::string root = Process().root, exe = root + "mysql\\bin\\mysqld.exe",
                    q = QuoteArgument(name);
  const std::string ini = root + "mysql\\bin\\my.ini";

  tMySQL m(env);
  // The constructor's log shows the name without white space, while the service queries use the
  // full name.
  EXPECT_EQ(log.lines,
            (Lines{l.D("检查服务 (name=\"" + RemoveWhiteSpace(name) + "\"): 服务没有安装"),
                   l.D("服务信息: 服务没有安装"), l.D("正在检查默认端口...")}));
  Tick(m);
  log.lines.clear();
  m.ServiceInstall();
  EXPECT_EQ(log.lines,
            (Lines{l.N("Mysql 安装服务开始..."), l.D("命令执行 \"" + exe + "\" --install " + q +
                                                     " --defaults-file=\"" + ini + "\"")}));
  ASSERT_EQ(queries.GetServiceStatus(name), 4);
  const std::string configured = queries.GetServiceConfigPath(name);
  log.lines.clear();
  m.CheckIsService();
  EXPECT_TRUE(m.isService);
  EXPECT_EQ(log.lines,
            (Lines{l.D("检查服务 (name=\"" + RemoveWhiteSpace(name) + "\"): 服务成功安装"),
                   l.D("MySQL 服务路径: " + configured)}));

  StartSeeStop(m, name, "mysqld.exe", port,
               {l.D("正在检查默认端口..."), l.N("尝试启动 MySQL 服务...."),
                l.D("命令执行 \"net start " + q + "\""),
                l.N("MySQL 启动成功, 端口: " + std::to_string(port) + " 运行正常")},
               {l.N("尝试停止 MySQL 服务...."), l.D("命令执行 \"net stop " + q + "\""),
                l.N("MySQL 停止成功")},
               l.I("检测到状态变化: Running"), l.I("检测到状态变化: Stopped"));

  log.lines.clear();
  m.ServiceUnInstall();
  EXPECT_EQ(log.lines,
            (Lines{l.N("Mysql 卸载服务开始...."), l.D("命令执行 " + exe + " --remove " + q)}));
  EXPECT_EQ(queries.GetServiceStatus(name), 1);
  // The middle call comes from the service manager's start and carries the defaults file and the
  // name given at install.
  EXPECT_EQ(StandinCalls(folder / "mysql" / "bin" / "standin-args.txt"),
            (Calls{{"--install", name, "--defaults-file=" + ini},
                   {"--defaults-file=" + ini, name},
                   {"--remove", name}}));
}

TEST_F(WineModules, FileZillaInstallStartSeeStopAndRemove) {
  const Tagged l{"filezilla"};
  const std::string display = "ostrel test ftp " + std::to_string(pid) + " & copy nul pwned";
  // The display name keeps blanks and "&". The service name is the same text with white space
  // removed.
  const std::string name = RemoveWhiteSpace(display);
  services.push_back(name);
  Install("ostrel_test_filezilla.exe", "FileZillaFTP\\filezillaserver.exe");
  WriteSettings("[ServiceNames]\r\nFileZilla=" + display + "\r\n[ServicePorts]\r\nFileZilla=" +
                std::to_string(port) + "\r\nFileZillaAdmin=" + std::to_string(port + 1) + "\r\n");
  const std::string root = Process().root, exe = root + "FileZillaFTP\\filezillaserver.exe",
                    install_exe = root + "filezillaftp\\filezillaserver.exe";

  tFileZilla m(env);
  EXPECT_EQ(log.lines, (Lines{l.D("请检查服务名 (name=\"" + name + "\"): FileZilla 服务没有安装"),
                              l.D("FileZilla提示：服务未安装"), l.D("正在检查默认端口...")}));
  Tick(m);
  log.lines.clear();
  m.ServiceInstall();
  EXPECT_EQ(log.lines,
            (Lines{l.D("命令执行 \"" + install_exe + " -servicename \"" + name + "\"\""),
                   l.D("命令执行 \"" + install_exe + " -servicedisplayname \"" + display + "\"\""),
                   l.N("Filezilla 安装服务..."),
                   l.D("命令执行 \"" + install_exe + " -install auto\""), l.D("返回代码: 0")}));
  ASSERT_EQ(queries.GetServiceStatus(name), 4);
  log.lines.clear();
  m.CheckIsService();
  EXPECT_TRUE(m.isService);
  EXPECT_EQ(log.lines,
            (Lines{l.D("请检查服务名 (name=\"" + name + "\"): FileZilla 服务安装启动正常"),
                   l.D("FileZilla 服务路径: " + queries.GetServiceConfigPath(name))}));

  const std::string q = "\"" + name + "\"";
  StartSeeStop(m, name, "filezillaserver.exe", port,
               {l.D("正在检查默认端口..."), l.N("尝试启动 FileZilla 服务..."),
                l.D("命令执行 \"net start " + q + "\""), l.D("返回代码: 0")},
               {l.N("尝试停止 FileZilla 服务..."), l.D("命令执行 \"net stop " + q + "\""),
                l.D("返回代码: 0")},
               l.N("检测到状态变化: Running"), l.N("检测到状态变化: Stopped"));

  log.lines.clear();
  m.ServiceUnInstall();
  EXPECT_EQ(log.lines, (Lines{l.N("Uninstalling service..."),
                              l.D("命令执行 \"" + exe + "\" \"-uninstall\""), l.D("返回代码: 0")}));
  EXPECT_EQ(queries.GetServiceStatus(name), 1);
  auto calls = StandinCalls(folder / "FileZillaFTP" / "standin-args.txt");
  ASSERT_GE(calls.size(), 3u);
  // The three install steps run at once, so their order in the args file varies. Sorting them puts
  // "-install" before "-servicedisplayname" before "-servicename". The empty call after them is
  // the service manager's start, which passes no arguments.
  std::sort(calls.begin(), calls.begin() + 3);  // the three steps start side by side
  EXPECT_EQ(calls, (Calls{{"-install", "auto"},
                          {"-servicedisplayname", display},
                          {"-servicename", name},
                          {},
                          {"-uninstall"}}));
}

TEST_F(WineModules, CorvaneStartSeeShowAndStop) {
  const Tagged l{"corvane"};
  Install("ostrel_test_corvane.exe", "CorvaneMail\\corvane.exe");
  std::string ports = "[ServicePorts]\r\n";
  // Corvane runs without a service and listens on seven ports. With port 20010 these are 20011 to
  // 20017, still inside the block of ten ports the fixture derives from the process id.
  for (int i = 1; i <= 7; ++i)
    ports += "Corvane" + std::to_string(i) + "=" + std::to_string(port + i) + "\r\n";
  WriteSettings(ports);
  const std::string exe = Process().root + "CorvaneMail\\corvane.exe";

  tCorvane m(env);
  EXPECT_EQ(log.lines, (Lines{l.D("检查默认端口...")}));
  Tick(m);
  EXPECT_EQ(view.colour, StatusColour::kButtonFace);
  log.lines.clear();
  m.Start();
  EXPECT_EQ(log.lines, (Lines{l.D("检查默认端口..."), l.N("尝试启动 Corvane 功能..."),
                              l.D("命令执行 \"" + exe + "\""), l.D("返回代码: 0")}));
  ASSERT_TRUE(WaitFor([&] {
    for (int i = 1; i <= 7; ++i) {
      if (!Listening(port + i)) return false;
    }
    return true;
  }));
  const auto server = Running("corvane.exe");
  ASSERT_EQ(server.size(), 1u);
  HWND window = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (window = WindowOf(server[0], L"Corvane/32")) != nullptr; }));
  EXPECT_FALSE(IsWindowVisible(window));
  log.lines.clear();
  Tick(m);
  EXPECT_EQ(m.PIDList, server);
  EXPECT_EQ(view.colour, StatusColour::kLightGreen);
  EXPECT_EQ(log.lines, (Lines{l.N("检测到状态变化: running")}));

  m.Admin();
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }, 5));

  log.lines.clear();
  m.Stop();
  // Stop ends the process by its id rather than through a command, so the args file holds only the
  // single argument-less start.
  EXPECT_EQ(log.lines, (Lines{l.N("尝试停止 Corvane (PID: " + std::to_string(server[0]) + ")")}));
  ASSERT_TRUE(WaitFor([&] { return Running("corvane.exe").empty(); }));
  log.lines.clear();
  Tick(m);
  EXPECT_EQ(log.lines, (Lines{l.N("检测到状态变化: stopped")}));
  EXPECT_EQ(StandinCalls(folder / "CorvaneMail" / "standin-args.txt"), (Calls{{}}));
}

}  // namespace

namespace tomcat_scripts {
// kService installs with //IS//name, or with //DS//name when its first argument is "remove". %~dp0
// is the script's own folder, the root. kStart launches java with "run" through start and returns
// at once, while kStop waits for java's "stop" to finish.
const char kService[] =
    "@echo off\r\n"
    "if \"%1\"==\"remove\" goto remove\r\n"
    "\"%~dp0tomcat\\bin\\tomcat7.exe\" //IS//%2\r\n"
    "exit /b\r\n"
    ":remove\r\n"
    "\"%~dp0tomcat\\bin\\tomcat7.exe\" //DS//%2\r\n";
const char kStart[] = "@echo off\r\nstart \"\" \"%~dp0jre\\bin\\java.exe\" run\r\n";
const char kStop[] = "@echo off\r\n\"%~dp0jre\\bin\\java.exe\" stop\r\n";
}  // namespace tomcat_scripts

class WineTomcat : public WineModules {
 protected:
  void SetUp() override {
    WineModules::SetUp();
    name = "ostrel-test-tomcat-" + std::to_string(pid);
    services.push_back(name);
    Install("ostrel_test_tomcat.exe", "tomcat\\bin\\tomcat7.exe");
    Install("ostrel_test_tomcat.exe", "jre\\bin\\java.exe");
    testutil::WriteFile((folder / "catalina_service.bat").string(), tomcat_scripts::kService);
    testutil::WriteFile((folder / "catalina_start.bat").string(), tomcat_scripts::kStart);
    testutil::WriteFile((folder / "catalina_stop.bat").string(), tomcat_scripts::kStop);
    WriteSettings("[ServiceNames]\r\nTomcat=" + name + "\r\n[ServicePorts]\r\nTomcat=" +
                  std::to_string(port) + "\r\nTomcatHTTP=" + std::to_string(port + 1) +
                  "\r\nTomcatAJP=" + std::to_string(port + 2) + "\r\n");
    root = Process().root;
    interpreter = tTomcat::Interpreter();
  }
  std::string ServiceParams(const std::string& verb) const {
    // The outer quote pair wraps the whole command after /c. With root "c:\r\", verb install and
    // name n, the result is /c ""c:\r\catalina_service.bat" install n".
    return "/c \"\"" + root + "catalina_service.bat\" " + verb + " " + name + "\"";
  }
  // Installs (remove false) or removes the service through the controller:
  // catalina_service.bat run by the real interpreter, elevated.
  void ServiceScript(tTomcat& m, bool remove) {
    log.lines.clear();
    if (remove)
      m.ServiceUnInstall();
    else
      m.ServiceInstall();
    const std::string verb = remove ? "remove" : "install";
    EXPECT_EQ(log.lines,
              (Lines{l.N(remove ? "卸载服务..." : "Tomcat 安装服务..."),
                     l.D("命令执行 \"" + interpreter + "\" \"" + ServiceParams(verb) + "\""),
                     l.D("返回代码: 0")}));
    // The expected status is 1 after removal and 4 after install, as in the other service tests.
    EXPECT_EQ(queries.GetServiceStatus(name), remove ? 1 : 4);
    m.CheckIsService();
    EXPECT_EQ(m.isService, !remove);
  }

  const Tagged l{"Tomcat"};
  std::string name, root, interpreter;
};

TEST_F(WineTomcat, ServiceThroughTheRealInterpreterAndNet) {
  tTomcat m(env);
  // A 64-bit program sees no sysnative folder; a 32-bit one on 64-bit
  // Windows reaches the 64-bit interpreter through it.
  EXPECT_EQ(interpreter,
            sizeof(void*) == 4 ? std::string(kSysnativeInterpreter) : std::string("cmd"));
  EXPECT_EQ(log.lines, (Lines{l.D("检查所需的工具..."),
                              l.D("请检查服务名 (name=\"" + name + "\"): Tomcat 服务没有安装"),
                              l.D("Tomcat提示：服务未安装"), l.D("正在检查默认端口...")}));
  ServiceScript(m, false);
  const std::string configured = queries.GetServiceConfigPath(name);
  EXPECT_TRUE(ContainsText(configured, root + "tomcat\\bin\\tomcat7.exe")) << configured;

  log.lines.clear();
  m.Start();
  EXPECT_EQ(log.lines, (Lines{l.D("正在检查默认端口..."), l.N("尝试启动 Tomcat 服务..."),
                              l.D("命令执行 \"net start \"" + name + "\"\""), l.D("返回代码: 0")}));
  ASSERT_TRUE(WaitFor([&] { return queries.GetServiceStatus(name) == 3; }));
  ASSERT_TRUE(WaitFor([&] { return Listening(port + 1); }));
  const auto server = Running("tomcat7.exe");
  ASSERT_EQ(server.size(), 1u);
  EXPECT_EQ(queries.GetServicePathForPID(server[0]), configured);

  log.lines.clear();
  m.Stop();
  // Right after Stop, before the service has stopped, the status reads "stopping".
  EXPECT_EQ(m.GlobalStatus, "stopping");
  EXPECT_EQ(log.lines, (Lines{l.N("尝试停止 Tomcat 服务..."),
                              l.D("命令执行 \"net stop \"" + name + "\"\""), l.D("返回代码: 0")}));
  ASSERT_TRUE(WaitFor([&] { return queries.GetServiceStatus(name) == 4; }));
  ASSERT_TRUE(WaitFor([&] { return Running("tomcat7.exe").empty(); }));
  ServiceScript(m, true);
  EXPECT_EQ(StandinCalls(folder / "tomcat" / "bin" / "standin-args.txt"),
            (Calls{{"//IS//" + name}, {"//RS//" + name}, {"//DS//" + name}}));
}

TEST_F(WineTomcat, ScriptsStartAndStopTheJavaProgram) {
  tTomcat installer(env);
  ServiceScript(installer, false);
  ASSERT_TRUE(installer.isService);
  // With services turned off for Tomcat, the second controller runs the start and stop scripts
  // through the interpreter rather than net, even though the service exists.
  Config().EnableServices.Tomcat = false;
  Config().TomcatVisible = false;
  tTomcat m(env);
  ASSERT_TRUE(m.isService);
  log.lines.clear();
  m.Start();
  const std::string start = "/c \"\"" + root + "catalina_start.bat\"\"";
  EXPECT_EQ(log.lines, (Lines{l.D("正在检查默认端口..."), l.N("尝试再一次启动 Tomcat 功能..."),
                              l.D("命令执行 \"" + interpreter + "\" \"" + start + "\""),
                              l.D("Return code: 0")}));
  // Both the Tomcat port and the HTTP port must listen before java counts as started.
  ASSERT_TRUE(WaitFor([&] { return Listening(port + 1) && Listening(port); }));
  EXPECT_EQ(Running("java.exe").size(), 1u);

  log.lines.clear();
  m.Stop();
  const std::string stop = "/c \"\"" + root + "catalina_stop.bat\"\"";
  EXPECT_EQ(log.lines, (Lines{l.N("尝试再一次停止 Tomcat"),
                              l.D("命令执行 \"" + interpreter + "\" \"" + stop + "\"")}));
  ASSERT_TRUE(WaitFor([&] { return Running("java.exe").empty(); }));
  EXPECT_FALSE(Listening(port + 1));
  EXPECT_EQ(StandinCalls(folder / "jre" / "bin" / "standin-args.txt"), (Calls{{"run"}, {"stop"}}));
  // The service installed at the start of this test is removed again.
  ServiceScript(m, true);
}

// Why the script path is wrapped in a second pair of quotes: with one pair,
// the interpreter drops the quotes around a path holding "&" and runs the
// rest of the root's name as a command.
TEST_F(WineTomcat, OnePairOfQuotesLetsTheInterpreterRunTheRootsName) {
  const fs::path marker = base / kMarker;
  // Only one pair of quotes wraps the path here, unlike InterpreterParams below.
  const std::string one_pair = "/c \"" + root + "catalina_stop.bat\"";
  // The interpreter finds no command "c:\...\dist": exit code 9009.
  EXPECT_EQ(launch.ExecuteFile("open", "cmd", one_pair, true, kSwHide,
                               common::WideToUtf8(base.wstring())),
            9009);
  // The marker appears because the interpreter ran the "copy nul pwned" part of the root's name.
  EXPECT_TRUE(fs::exists(marker));
  fs::remove(marker);
  // With the doubled quotes the whole script runs, and no part of the root's name is executed.
  EXPECT_EQ(launch.ExecuteFile("open", "cmd", InterpreterParams(root + "catalina_stop.bat", ""),
                               true, kSwHide, common::WideToUtf8(base.wstring())),
            1);  // the stop script's "stop" finds no server: exit code 1
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(WineTomcat, NameWithInterpreterCharactersIsRefused) {
  // The configured name now carries " & copy nul pwned".
  WriteSettings("[ServiceNames]\r\nTomcat=" + name + " & copy nul pwned\r\n");
  tTomcat m(env);
  log.lines.clear();
  m.ServiceInstall();
  m.ServiceUnInstall();
  // Both commands are refused at error level before anything is launched.
  EXPECT_EQ(
      log.lines,
      (Lines{
          l.N("Tomcat 安装服务..."),
          l.E("命令已拒绝: \"install " + name + " & copy nul pwned\" 含有命令解释器会执行的字符"),
          l.N("卸载服务..."),
          l.E("命令已拒绝: \"remove " + name + " & copy nul pwned\" 含有命令解释器会执行的字符")}));
  EXPECT_FALSE(fs::exists(folder / "tomcat" / "bin" / "standin-args.txt"));
}
