#include <gtest/gtest.h>

#include "core/filezilla.h"
#include "module_fixture.h"

namespace {

using namespace control;
using control_test::Lines;
using control_test::ModuleFixture;
using Case = control_test::ModuleCase<tFileZilla>;
using State = IServiceManager::State;

// Builds expected log entries under the module's tag, e.g. kL.E("x") is {"filezilla", "x",
// ltError}.
const control_test::Tagged kL{"filezilla"};
const std::string kExe = "<root>FileZillaFTP\\filezillaserver.exe";
// Install and admin commands are expected with the lower-case directory, while the service path
// uses the mixed-case one, so both spellings are kept.
const std::string kInstallExe = "<root>filezillaftp\\filezillaserver.exe";
const std::string kServicePath = "\"" + kExe + "\"";
// A ShellRun result that did not start, with no handle and error 1223; kRefusedText is how callers
// log it, the code followed by the system text with its line break trimmed.
const ILauncher::ShellResult kRefused{false, 0, 1223};
const std::string kRefusedText = "1223 - The operation was canceled by the user.";

// With default-port checks off, no port lines appear, so the expected logs stay short.
void NoPortChecks(ModuleFixture&) { Config().EnableChecks.CheckDefaultPorts = false; }
// The service path is the quoted executable of this root, which the module treats as its own: the
// "service of this root" case logs no error lines for it.
void AsService(ModuleFixture& f) {
  NoPortChecks(f);
  f.Service("FileZillaServer", State::kStopped, kServicePath);
}

// Table-driven tests of tFileZilla against the fakes of ModuleFixture. Each Case gives a
// description, a setup on the fixture, an optional action on the module, the log lines it must
// produce, the launcher calls it must make, and optionally a status colour and a button state.
// RunModuleCases runs every case with a shared setup that creates the standard executable under
// the root, which the first two cases then remove. Global Config changes made in a setup, such as
// NoPortChecks, shape which lines a case expects.
TEST(FileZillaModule, Cases) {
  // The two debug lines logged when no service of the configured name exists; most cases without a
  // service end with them.
  const Lines not_installed{kL.D("请检查服务名 (name=\"FileZillaServer\"): FileZilla 服务没有安装"),
                            kL.D("FileZilla提示：服务未安装")};
  const std::vector<Case> cases = {
      {"missing executable and no alternate: yellow, buttons off",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         ModuleFixture::Remove("FileZillaFTP\\filezillaserver.exe");
       },
       nullptr,
       {kL.D("Checking for alternate module existence..."),
        kL.E("严重问题：找不到 FileZilla 已经禁用 FileZilla 按键"),
        kL.E("请在您的 Ostrels 根目录运行本程序!"), not_installed[0], not_installed[1]},
       {},
       StatusColour::kYellow,
       false},
      {"the alternate executable is enough",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         ModuleFixture::Remove("FileZillaFTP\\filezillaserver.exe");
         // The alternate executable name alone avoids the missing-executable errors and leaves the
         // buttons enabled with a kButtonFace colour.
         ModuleFixture::Touch("FileZillaFTP\\FileZilla server.exe");
       },
       nullptr,
       {kL.D("Checking for alternate module existence..."), not_installed[0], not_installed[1]},
       {},
       StatusColour::kButtonFace,
       true},
      {"services disabled: the line without a full stop, checks still run",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         Config().EnableServices.FileZilla = false;
       },
       nullptr,
       {kL.D("FileZilla 服务已经禁用"), not_installed[0], not_installed[1]},
       {},
       std::nullopt,
       true,
       false},
      {"service of this root",
       AsService,
       nullptr,
       {kL.D("请检查服务名 (name=\"FileZillaServer\"): FileZilla 服务安装启动正常"),
        kL.D("FileZilla 服务路径: " + kServicePath)},
       {}},
      {"service of another server: the five error lines",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         // A service path that is not kServicePath produces the five error lines naming both paths
         // and turns the status yellow.
         f.Service("FileZillaServer", State::kStopped, "c:\\ftp\\server.exe");
       },
       nullptr,
       {kL.D("请检查服务名 (name=\"FileZillaServer\"): FileZilla 服务安装启动正常"),
        kL.E("FileZilla 错误的路径配置"), kL.E("请在 Ostrels FileZilla 或者 控制面板 设置中修改"),
        kL.E("首先手动卸载/禁用影响FileZilla的其他服务"), kL.E("错误的路径: c:\\ftp\\server.exe"),
        kL.E("服务路径: \"<root>FileZillaFTP\\filezillaserver.exe\"")},
       {},
       StatusColour::kYellow},
      {"ports: the own service on 21, a foreign program on 14147",
       [](ModuleFixture& f) {
         // Port checks stay on here: pid 700 is the service's own process holding 21, so it counts
         // as its own even though its path cannot be read, while svchost.exe, with no service
         // path, holding 14147 is reported as a conflict and the status turns yellow.
         f.Service("FileZillaServer", State::kRunning, kServicePath, 700);
         f.Proc("filezillaserver.exe", 700, "", {21});
         f.Proc("svchost.exe", 800, "c:\\windows\\svchost.exe", {14147});
       },
       nullptr,
       {kL.D("请检查服务名 (name=\"FileZillaServer\"): FileZilla 服务安装启动正常"),
        kL.D("FileZilla 服务路径: " + kServicePath), kL.D("正在检查默认端口..."),
        kL.D("端口检测无法完成: filezillaserver.exe"), kL.D("检查应用: " + kExe),
        kL.D("检查服务: " + kServicePath), kL.D("进程路径: Unable to open process"),
        kL.D("进程服务路径: " + kServicePath), kL.I("Ostrels FileZilla SSL 端口 21"),
        kL.D("端口检测无法完成: svchost.exe"), kL.D("检查应用: " + kExe),
        kL.D("检查服务: " + kServicePath), kL.D("进程路径: c:\\windows\\svchost.exe"),
        kL.D("进程服务路径: "), kL.E("检测到的问题:"),
        kL.E("端口 14147 被进程 \"c:\\windows\\svchost.exe\" PID 800 占用"),
        kL.E("FileZilla 不会启动，没有配置端口信息!"), kL.E("你需要卸载/禁用/重新启动软件"),
        kL.E("或重新配置 FileZilla 或者通过控制面板来使用不同的端口")},
       {},
       StatusColour::kYellow},
      {"install: name and display name opened, then -install auto elevated",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         // The service name is passed with its blank removed ("MyFTP"), while the display name
         // keeps it and gets quoted; both go through ShellOpen unelevated, and only -install goes
         // through the elevated "runas" ShellRun.
         Config().ServiceNames.FileZilla = "My FTP";
       },
       [](tFileZilla& m, ModuleFixture&) { m.ServiceInstall(); },
       {kL.D("命令执行 \"" + kInstallExe + " -servicename MyFTP\""),
        kL.D("命令执行 \"" + kInstallExe + " -servicedisplayname \"My FTP\"\""),
        kL.N("Filezilla 安装服务..."), kL.D("命令执行 \"" + kInstallExe + " -install auto\""),
        kL.D("返回代码: 0")},
       {{"open", "open", kInstallExe, "-servicename MyFTP", kSwHide},
        {"open", "open", kInstallExe, "-servicedisplayname \"My FTP\"", kSwHide},
        {"execute", "runas", kInstallExe, "-install auto", kSwHide}}},
      {"a name with shell characters reaches the installer as one argument",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         Config().ServiceNames.FileZilla = "a\"&calc";
       },
       [](tFileZilla& m, ModuleFixture& f) {
         // The refusal only affects the ShellRun of -install; the two ShellOpen calls still carry
         // the name quoted with its inner quote escaped, so "&calc" stays inside one argument.
         f.launcher.shell_results = {kRefused};
         m.ServiceInstall();
       },
       {kL.D("命令执行 \"" + kInstallExe + " -servicename \"a\\\"&calc\"\""),
        kL.D("命令执行 \"" + kInstallExe + " -servicedisplayname \"a\\\"&calc\"\""),
        kL.N("Filezilla 安装服务..."), kL.D("命令执行 \"" + kInstallExe + " -install auto\""),
        kL.E("有可能是一个错误，返回代码: " + kRefusedText)},
       {{"open", "open", kInstallExe, "-servicename \"a\\\"&calc\"", kSwHide},
        {"open", "open", kInstallExe, "-servicedisplayname \"a\\\"&calc\"", kSwHide},
        {"execute", "runas", kInstallExe, "-install auto", kSwHide}}},
      {"uninstall: the untranslated line, no retry",
       NoPortChecks,
       [](tFileZilla& m, ModuleFixture& f) {
         f.launcher.shell_results = {kRefused};
         // A single refused run logs the error and makes exactly one call: uninstall does not
         // retry.
         m.ServiceUnInstall();
       },
       {kL.N("Uninstalling service..."), kL.D("命令执行 \"" + kExe + "\" \"-uninstall\""),
        kL.E("有可能是一个错误，返回代码: " + kRefusedText)},
       {{"execute", "runas", kExe, "-uninstall", kSwHide}}},
      {"start as a service retries once silently",
       AsService,
       [](tFileZilla& m, ModuleFixture& f) {
         // One refusal is queued, so the retry meets an empty queue, gets the fake's default
         // success and logs only the return code 0.
         f.launcher.shell_results = {kRefused};
         m.Start();
       },
       {kL.N("尝试启动 FileZilla 服务..."), kL.D("命令执行 \"net start \"FileZillaServer\"\""),
        kL.D("返回代码: 0")},
       {{"execute", "runas", "net", "start \"FileZillaServer\"", kSwHide},
        {"execute", "runas", "net", "start \"FileZillaServer\"", kSwHide}}},
      {"stop as a service: its own error text after two failures",
       AsService,
       [](tFileZilla& m, ModuleFixture& f) {
         // Both attempts are refused, giving two identical calls and an error line whose format,
         // with " = ", differs from kRefusedText.
         f.launcher.shell_results = {kRefused, kRefused};
         m.Stop();
       },
       {kL.N("尝试停止 FileZilla 服务..."), kL.D("命令执行 \"net stop \"FileZillaServer\"\""),
        kL.E("有可能是一个错误，返回代码: 1223 = - The operation was canceled by the user.")},
       {{"execute", "runas", "net", "stop \"FileZillaServer\"", kSwHide},
        {"execute", "runas", "net", "stop \"FileZillaServer\"", kSwHide}}},
      {"without a service start and stop only hint; no process is ended",
       NoPortChecks,
       [](tFileZilla& m, ModuleFixture& f) {
         // The process runs from this root's executable but no service exists: Start and Stop each
         // log only the install hint, make no launcher calls, and Stop still leaves GlobalStatus
         // at "Stopping".
         f.Proc("filezillaserver.exe", 10, kExe);
         f.Tick(m);
         m.Start();
         m.Stop();
         EXPECT_EQ(m.GlobalStatus, "Stopping");
       },
       {kL.E("请先安装 FileZilla 服务"), kL.E("请先安装 FileZilla 服务")},
       {}},
      {"admin opens the server interface",
       NoPortChecks,
       [](tFileZilla& m, ModuleFixture&) { m.Admin(); },
       {kL.D("命令执行 \"<root>filezillaftp\\filezilla server interface.exe\"")},
       {{"open", "open", "<root>filezillaftp\\filezilla server interface.exe", "", kSwShow}}},
      {"status: running as a service counts the service process; unexpected stop; status lines are ltDefault",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         f.Service("FileZillaServer", State::kRunning, kServicePath, 10);
       },
       [](tFileZilla& m, ModuleFixture& f) {
         // Two processes share the executable, but only pid 10, the service's process, enters
         // PIDList, and the port caption lists the ports that pid holds; clearing both fakes
         // before the next Tick simulates the server vanishing, which logs the state change and
         // the unexpected-stop lines.
         f.Proc("filezillaserver.exe", 10, kExe, {21, 14147});
         f.Proc("filezillaserver.exe", 11, kExe);
         f.Tick(m);
         EXPECT_EQ(m.PIDList, (std::vector<std::uint32_t>{10}));
         EXPECT_EQ(f.view.colour, StatusColour::kLightGreen);
         EXPECT_EQ(f.view.port_caption, "21, 14147");
         f.procs.procs.clear();
         f.scm.services.clear();
         f.Tick(m);
       },
       {kL.N("检测到状态变化: Stopped"), kL.E("Error: FileZilla 意外关闭."),
        kL.E("这可能是由于系统端口占用,请通过网络状态检查"),
        kL.E("不正常的使用,崩溃,或者强行关机."), kL.E("请按\"Logs\"按钮，查看检查错误日志"),
        kL.E("* 更多的分析数据, 可以通过Windows事件查看器获得"),
        kL.E("如果仍然无法解决, 请联系技术支持.")},
       {},
       StatusColour::kButtonFace},
      {"auto-start",
       NoPortChecks,
       [](tFileZilla& m, ModuleFixture& f) {
         // The first Tick with AutoStart finds no service and logs the install hint; AutoStart is
         // set again before the second Tick, which now sees the process running and logs the abort
         // as ltInfo.
         m.AutoStart = true;
         f.Tick(m);
         f.Proc("filezillaserver.exe", 10, kExe);
         m.AutoStart = true;
         f.Tick(m);
       },
       {kL.N("自动启动：开始进行..."), kL.E("请先安装 FileZilla 服务"),
        kL.N("检测到状态变化: Running"), kL.I("自动启动中止：FileZilla 服务已经在运行中")},
       {}},
  };
  // The shared setup creates the standard executable so every case starts with it present unless
  // its own setup removes it.
  control_test::RunModuleCases<tFileZilla>(
      cases, [](ModuleFixture&) { ModuleFixture::Touch("FileZillaFTP\\filezillaserver.exe"); });
}

}  // namespace
