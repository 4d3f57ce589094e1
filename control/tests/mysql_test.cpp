/*
 * Runs a table of cases for the tMySQL controller through RunModuleCases. Each case starts from a
 * fresh root, arranges services, processes, ports and configuration, and optionally acts on the
 * controller. The logged lines, the launches and the row's state are then compared with the case.
 * The shared preparation writes the server executable under the root, and many cases turn off the
 * default-port check so its lines stay out of the expected log.
 */
#include <gtest/gtest.h>

#include "core/mysql.h"
#include "module_fixture.h"

namespace {

using namespace control;
using control_test::Launched;
using control_test::Lines;
using control_test::LogEntry;
using control_test::ModuleFixture;
using Case = control_test::ModuleCase<tMySQL>;
using State = IServiceManager::State;

// Expected lines are built through kL, made with the "mysql" tag.
const control_test::Tagged kL{"mysql"};

// Paths keep the <root> mark, which the fixture expands once the root exists.
std::string Exe() { return "<root>mysql\\bin\\mysqld.exe"; }
std::string ServicePath() {
  // Quoted executable, quoted settings file and the service name last. This is the path a matching
  // installed service reports.
  return "\"" + Exe() + "\" --defaults-file=\"<root>mysql\\bin\\my.ini\" Mysql";
}
// Registers the service as "Mysql". Service lowercases the key and expands the path, and records
// the service as active only when it is running.
void Installed(ModuleFixture& f, State state = State::kStopped, std::uint32_t pid = 0) {
  f.Service("Mysql", state, ServicePath(), pid);
}
void NoPortChecks(ModuleFixture&) { Config().EnableChecks.CheckDefaultPorts = false; }
void AsService(ModuleFixture& f) {
  NoPortChecks(f);
  Installed(f);
}

// Logged whenever no service of that name is registered.
const LogEntry kNotInstalled[] = {kL.D("检查服务 (name=\"Mysql\"): 服务没有安装"),
                                  kL.D("服务信息: 服务没有安装")};
const std::string kNetError =
    "有可能是一个错误，返回代码: 1223 - The operation was canceled by the user.";
// Queued as a launch result, it makes a net or installer launch fail with code 1223, matching
// kNetError.
const ILauncher::ShellResult kRefused{false, 0, 1223};

// Concatenates the parts in the order given.
Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(MySQLModule, Cases) {
  const std::vector<Case> cases = {
      {"missing executable: yellow, two lines, buttons off",
       [](ModuleFixture&) { ModuleFixture::Remove("mysql\\bin\\mysqld.exe"); },
       nullptr,
       {kL.E("严重问题：找不到 MySQL 已经禁用 MySQL 按键"),
        kL.E("请在您的 Ostrels 根目录运行本程序!"), kNotInstalled[0], kNotInstalled[1],
        kL.D("正在检查默认端口...")},
       {},
       StatusColour::kYellow,
       false},
      {"services disabled: still checks the service and the port",
       [](ModuleFixture& f) {
         // Arrange runs after prepare, so a case can undo the prepared executable. With services
         // disabled, the service check still runs and only the main service button is off.
         Config().EnableServices.MySQL = false;
         Installed(f);
       },
       nullptr,
       {kL.D("MySQL 服务已经禁用."), kL.D("检查服务 (name=\"Mysql\"): 服务成功安装"),
        kL.D("MySQL 服务路径: " + ServicePath()), kL.D("正在检查默认端口...")},
       {},
       StatusColour::kButtonFace,
       true,
       false},
      {"service name with a blank is shown without it",
       [](ModuleFixture&) {
         // The blank is dropped in the logged name: "My SQL" is shown as MySQL.
         Config().ServiceNames.MySQL = "My SQL";
         Config().EnableChecks.CheckDefaultPorts = false;
       },
       nullptr,
       {kL.D("检查服务 (name=\"MySQL\"): 服务没有安装"), kL.D("服务信息: 服务没有安装")},
       {}},
      {"service of another server: the five error lines",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         // A running service whose path is outside the root gives the five error lines. The last
         // one shows the expected command without quotes.
         f.Service("Mysql", State::kRunning, "c:\\other\\mysqld.exe", 5);
       },
       nullptr,
       {kL.D("检查服务 (name=\"Mysql\"): 服务成功安装"), kL.E("MySQL 错误的路径配置"),
        kL.E("请在 Ostrels MySQL 或者 控制面板 设置中修改"),
        kL.E("首先手动卸载/禁用影响Mysql的其他服务"), kL.E("错误的路径: c:\\other\\mysqld.exe"),
        kL.E(
            "服务安装: <root>mysql\\bin\\mysqld.exe --defaults-file=<root>mysql\\bin\\my.ini Mysql")},
       {},
       StatusColour::kYellow},
      {"port held by a foreign process: no problem line before the four",
       [](ModuleFixture& f) { f.Proc("nginx.exe", 4321, "c:\\srv\\nginx.exe", {3306}); },
       nullptr,
       Join({Lines{kNotInstalled[0], kNotInstalled[1]},
             Lines{kL.D("正在检查默认端口..."), kL.D("端口检测无法完成: nginx.exe"),
                   kL.D("检查应用: " + Exe()), kL.D("进程路径: c:\\srv\\nginx.exe"),
                   kL.D("进程服务路径: "),
                   kL.E("端口 3306 被进程 \"c:\\srv\\nginx.exe\" PID 4321 占用"),
                   kL.E("MySQL 不会启动，没有配置端口信息!"), kL.E("你需要卸载/禁用/重新启动软件"),
                   kL.E("或重新配置 MySQL 或者通过控制面板来使用不同的端口")}}),
       {},
       StatusColour::kYellow},
      {"port held by the own service: the running line",
       [](ModuleFixture& f) {
         // The service's pid matches the process on 3306, so the port is reported as held by this
         // server. The empty process path gives "Unable to open process".
         Installed(f, State::kRunning, 700);
         f.Proc("mysqld.exe", 700, "", {3306});
       },
       nullptr,
       {kL.D("检查服务 (name=\"Mysql\"): 服务成功安装"), kL.D("MySQL 服务路径: " + ServicePath()),
        kL.D("正在检查默认端口..."), kL.D("端口检测无法完成: mysqld.exe"),
        kL.D("检查应用: " + Exe()), kL.D("检查服务: " + ServicePath()),
        kL.D("进程路径: Unable to open process"), kL.D("进程服务路径: " + ServicePath()),
        kL.I("Ostrels MySQL 正在运行中 端口 3306")},
       {},
       StatusColour::kButtonFace},
      {"start as a service: net start, success line with the port",
       AsService,
       [](tMySQL& m, ModuleFixture&) { m.Start(); },
       {kL.N("尝试启动 MySQL 服务...."), kL.D("命令执行 \"net start \"Mysql\"\""),
        kL.N("MySQL 启动成功, 端口: 3306 运行正常")},
       {{"execute", "runas", "net", "start \"Mysql\"", kSwHide}}},
      {"start as a service retries once and says so",
       AsService,
       [](tMySQL& m, ModuleFixture& f) {
         // Both launches are refused: one retry, then the error with code 1223.
         f.launcher.shell_results = {kRefused, kRefused};
         m.Start();
       },
       {kL.N("尝试启动 MySQL 服务...."), kL.D("命令执行 \"net start \"Mysql\"\""),
        kL.N("再一次尝试启动 MySQL 服务...."), kL.E(kNetError)},
       {{"execute", "runas", "net", "start \"Mysql\"", kSwHide},
        {"execute", "runas", "net", "start \"Mysql\"", kSwHide}}},
      {"start with services disabled only hints",
       [](ModuleFixture& f) {
         // Disabling services after installing one still leaves only the hint, with no launch.
         AsService(f);
         Config().EnableServices.MySQL = false;
       },
       [](tMySQL& m, ModuleFixture&) { m.Start(); },
       {kL.E("请先安装 MySQL 服务")},
       {}},
      {"stop as a service: net stop, retry, success line",
       AsService,
       [](tMySQL& m, ModuleFixture& f) {
         // Only the first stop is refused, so the retry succeeds, and GlobalStatus is already
         // "Stopping".
         f.launcher.shell_results = {kRefused};
         m.Stop();
         EXPECT_EQ(m.GlobalStatus, "Stopping");
       },
       {kL.N("尝试停止 MySQL 服务...."), kL.D("命令执行 \"net stop \"Mysql\"\""),
        kL.N("再一次尝试停止 MySQL 服务...."), kL.N("MySQL 停止成功")},
       {{"execute", "runas", "net", "stop \"Mysql\"", kSwHide},
        {"execute", "runas", "net", "stop \"Mysql\"", kSwHide}}},
      {"stop without a service ends the processes by force",
       NoPortChecks,
       [](tMySQL& m, ModuleFixture& f) {
         m.PIDList = {10, 11};
         // Only pid 10 can be killed, so pid 11 also gets the permission error line.
         f.launcher.killable = {{10, true}};
         m.Stop();
       },
       {kL.N("尝试停止 MySQL (PID: 10)"), kL.N("尝试停止 MySQL (PID: 11)"),
        kL.E("检查您是否有适当终止的权限, 需要强行终止进程 PID 11")},
       {{"kill", "", "10", "", 0}, {"kill", "", "11", "", 0}}},
      {"install passes the name with its blank and the quoted settings file",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         // The install keeps the blank and quotes the name, unlike the logged service name.
         Config().ServiceNames.MySQL = "My SQL";
       },
       [](tMySQL& m, ModuleFixture& f) {
         // One refusal leads to one retry, and both launches carry the same command.
         f.launcher.shell_results = {kRefused};
         m.ServiceInstall();
       },
       {kL.N("Mysql 安装服务开始..."),
        kL.D("命令执行 \"" + Exe() +
             "\" --install \"My SQL\" --defaults-file=\"<root>mysql\\bin\\my.ini\""),
        kL.N("Mysql 正在重试安装服务...")},
       {{"execute", "runas", "\"" + Exe() + "\"",
         "--install \"My SQL\" --defaults-file=\"<root>mysql\\bin\\my.ini\"", kSwHide},
        {"execute", "runas", "\"" + Exe() + "\"",
         "--install \"My SQL\" --defaults-file=\"<root>mysql\\bin\\my.ini\"", kSwHide}}},
      {"install on a service does nothing",
       AsService,
       [](tMySQL& m, ModuleFixture&) { m.ServiceInstall(); },
       {},
       {}},
      {"uninstall retries, then the untranslated line and the error",
       AsService,
       [](tMySQL& m, ModuleFixture& f) {
         // Uninstall retries once and then logs the net error text.
         f.launcher.shell_results = {kRefused, kRefused};
         m.ServiceUnInstall();
       },
       {kL.N("Mysql 卸载服务开始...."), kL.D("命令执行 " + Exe() + " --remove \"Mysql\""),
        kL.N("Mysql 重试卸载服务开始...."), kL.E(kNetError)},
       {{"execute", "runas", Exe(), "--remove \"Mysql\"", kSwHide},
        {"execute", "runas", Exe(), "--remove \"Mysql\"", kSwHide}}},
      {"uninstall without a service does nothing",
       NoPortChecks,
       [](tMySQL& m, ModuleFixture&) { m.ServiceUnInstall(); },
       {},
       {}},
      {"admin opens the database pages on the web server's port",
       NoPortChecks,
       [](tMySQL& m, ModuleFixture&) {
         // The first call uses the default port with a trailing slash and no browser. After the
         // port and a browser are set, the browser gets the address with :8080 and no trailing
         // slash.
         m.Admin();
         Config().ServicePorts.Apache = 8080;
         Config().BrowserApp = "firefox.exe";
         m.Admin();
       },
       {kL.D("命令执行 \"http://localhost/phpmyadmin/\""),
        kL.D("命令执行 \"firefox.exe\" \"http://localhost:8080/phpmyadmin\"")},
       {{"open", "open", "http://localhost/phpmyadmin/", "", kSwShow},
        {"open", "open", "firefox.exe", "http://localhost:8080/phpmyadmin", kSwShow}}},
      {"two processes of this root: green, both ids, no status line at first",
       NoPortChecks,
       [](tMySQL& m, ModuleFixture& f) {
         // A process outside the root is ignored, and an upper-case name still counts. The ports
         // of the matching processes are joined with a comma and a blank.
         f.Proc("mysqld.exe", 900, "c:\\elsewhere\\mysqld.exe");
         f.Proc("mysqld.exe", 10, Exe());
         f.Proc("MYSQLD.EXE", 11, Exe(), {3306, 33060});
         f.Tick(m);
         EXPECT_EQ(f.view.pid_caption, "10\r11");
         EXPECT_EQ(f.view.port_caption, "3306, 33060");
         EXPECT_EQ(f.view.tray_image, kTrayRunning);
         EXPECT_EQ(f.view.tray_caption, "Stop");
         EXPECT_EQ(f.view.start_stop_caption, "Stop");
       },
       {},
       {},
       StatusColour::kLightGreen},
      {"stopped from outside: the status line and the six unexpected-stop lines",
       NoPortChecks,
       [](tMySQL& m, ModuleFixture& f) {
         f.Proc("mysqld.exe", 10, Exe());
         f.Tick(m);
         // The processes vanish without a stop through the panel, so the unexpected-stop lines
         // follow the status line.
         f.procs.procs.clear();
         f.Tick(m);
         EXPECT_EQ(f.view.tray_image, kTrayStopped);
         EXPECT_FALSE(f.view.admin_enabled);
       },
       {kL.I("检测到状态变化: Stopped"), kL.E("Error: MySQL 意外关闭."),
        kL.E("这可能是由于系统端口占用,请通过网络状态检查"),
        kL.E("不正常的使用,崩溃,或者强行关机."), kL.E("请按\"Logs\"按钮，查看检查错误日志"),
        kL.E("* 更多的分析数据, 可以通过Windows事件查看器获得"),
        kL.E("如果仍然无法解决, 请联系技术支持.")},
       {},
       StatusColour::kButtonFace},
      {"stopped through the panel: only the status line; auto-start then starts",
       NoPortChecks,
       [](tMySQL& m, ModuleFixture& f) {
         f.Proc("mysqld.exe", 10, Exe());
         f.Tick(m);
         f.launcher.killable = {{10, true}};
         m.Stop();
         f.procs.procs.clear();
         // A stop through the panel suppresses the unexpected-stop lines. AutoStart is cleared
         // after its attempt, and the attempt only logs the hint because no service exists.
         m.AutoStart = true;
         f.Tick(m);
         EXPECT_FALSE(m.AutoStart);
       },
       {kL.N("尝试停止 MySQL (PID: 10)"), kL.I("检测到状态变化: Stopped"),
        kL.N("自动启动：开始进行..."), kL.E("请先安装 MySQL 服务")},
       {{"kill", "", "10", "", 0}}},
      {"auto-start of a running server is skipped",
       NoPortChecks,
       [](tMySQL& m, ModuleFixture& f) {
         // A server that is already running makes auto-start log its skip line and launch nothing.
         f.Proc("mysqld.exe", 10, Exe());
         m.AutoStart = true;
         f.Tick(m);
       },
       {kL.I("自动启动中止：MySQL 服务已经在运行中")},
       {}},
      {"a service name with quotes and shell characters stays one argument",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         // Inner quotes are escaped with backslashes inside the outer quotes, so the whole name
         // reaches net and the installer as one argument.
         Config().ServiceNames.MySQL = "x\" & calc.exe & \"";
         f.Service(Config().ServiceNames.MySQL, State::kStopped, ServicePath());
       },
       [](tMySQL& m, ModuleFixture&) {
         m.Start();
         m.ServiceUnInstall();
       },
       {kL.N("尝试启动 MySQL 服务...."), kL.D("命令执行 \"net start \"x\\\" & calc.exe & \\\"\"\""),
        kL.N("MySQL 启动成功, 端口: 3306 运行正常"), kL.N("Mysql 卸载服务开始...."),
        kL.D("命令执行 " + Exe() + " --remove \"x\\\" & calc.exe & \\\"\"")},
       {{"execute", "runas", "net", "start \"x\\\" & calc.exe & \\\"\"", kSwHide},
        {"execute", "runas", Exe(), "--remove \"x\\\" & calc.exe & \\\"\"", kSwHide}}},
  };
  // Every case first gets the server executable under the root.
  control_test::RunModuleCases<tMySQL>(
      cases, [](ModuleFixture&) { ModuleFixture::Touch("mysql\\bin\\mysqld.exe"); });
}

}  // namespace
