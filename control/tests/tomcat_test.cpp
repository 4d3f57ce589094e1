/*
 * Drives tTomcat through ModuleFixture with table cases. Each case names a setup and an action,
 * the log lines expected from the module and the launcher calls expected in order; some cases also
 * give the final status colour and two flags. Prepare creates the executable and the three scripts
 * under the root, so a case only removes what it needs missing. Join concatenates groups of
 * expected lines in order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/tomcat.h"
#include "module_fixture.h"

namespace {

using namespace control;
using control_test::Lines;
using control_test::ModuleFixture;
using Case = control_test::ModuleCase<tTomcat>;
using State = IServiceManager::State;

const control_test::Tagged kL{"Tomcat"};
const std::string kExe = "<root>tomcat\\bin\\tomcat7.exe";
const std::string kServicePath = kExe + " //RS//Tomcat7";
// The interpreter this machine offers: a 32-bit program on 64-bit Windows
// sees the 64-bit one through the sysnative folder, any other program "cmd".
const std::string kCmd =
    std::filesystem::exists(kSysnativeInterpreter) ? kSysnativeInterpreter : "cmd";
const std::string kStart = "/c \"\"<root>catalina_start.bat\"\"";
const std::string kStop = "/c \"\"<root>catalina_stop.bat\"\"";
// A shell call that fails with code 1223, which the log renders as cancelled by the user.
const ILauncher::ShellResult kRefused{false, 0, 1223};

void Prepare(ModuleFixture&) {
  for (const char* f : {"tomcat\\bin\\tomcat7.exe", "catalina_start.bat", "catalina_stop.bat",
                        "catalina_service.bat"}) {
    ModuleFixture::Touch(f);
  }
}
void NoPortChecks(ModuleFixture&) { Config().EnableChecks.CheckDefaultPorts = false; }
void AsService(ModuleFixture& f) {
  NoPortChecks(f);
  f.Service("Tomcat7", State::kStopped, kServicePath);
}
// Installed as a service, but service control switched off.
void ScriptsOnly(ModuleFixture& f) {
  AsService(f);
  Config().EnableServices.Tomcat = false;
}

// The lines the checks log when the Tomcat7 service is not installed.
const Lines kNotInstalled{kL.D("检查所需的工具..."),
                          kL.D("请检查服务名 (name=\"Tomcat7\"): Tomcat 服务没有安装"),
                          kL.D("Tomcat提示：服务未安装")};
// The error block logged when Tomcat stops after a Start with no Stop since.
const Lines kUnexpected{kL.E("Error: Tomcat 意外关闭."),
                        kL.E("这可能是由于系统端口占用,请通过网络状态检查"),
                        kL.E("不正常的使用,崩溃,或者强行关机."),
                        kL.E("请按\"Logs\"按钮，查看检查错误日志"),
                        kL.E("* 更多的分析数据, 可以通过Windows事件查看器获得"),
                        kL.E("如果仍然无法解决, 请联系技术支持.")};

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(TomcatModule, Cases) {
  const std::vector<Case> cases = {
      {"missing executable and scripts: all four buttons off, no further checks",
       [](ModuleFixture&) {
         // With the executable and both the start and service scripts gone, the two critical lines
         // come first and each missing script is named. No service or port lines follow.
         ModuleFixture::Remove("tomcat\\bin\\tomcat7.exe");
         ModuleFixture::Remove("catalina_start.bat");
         ModuleFixture::Remove("catalina_service.bat");
       },
       nullptr,
       {kL.E("严重问题：找不到 Tomcat 已经禁用 Tomcat 按键"),
        kL.E("请在您的 Ostrels 根目录运行本程序!"), kL.D("检查所需的工具..."),
        kL.E("catalina_start.bat 文件不存在"), kL.E("catalina_service.bat 文件不存在")},
       {},
       StatusColour::kYellow,
       false,
       false},
      {"a missing stop script alone disables the row",
       [](ModuleFixture&) { ModuleFixture::Remove("catalina_stop.bat"); },
       nullptr,
       {kL.D("检查所需的工具..."), kL.E("catalina_stop.bat 文件不存在")},
       {},
       StatusColour::kYellow,
       false,
       false},
      {"services disabled: the line, then the checks",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         Config().EnableServices.Tomcat = false;
       },
       nullptr,
       Join({{kL.D("Tomcat 服务已经禁用.")}, kNotInstalled}),
       {},
       StatusColour::kButtonFace,
       true,
       false},
      {"service of another container: the five error lines with the //RS// hint",
       [](ModuleFixture& f) {
         // An installed, running service whose command line points to a different tomcat7.exe is
         // reported with both the found path and the expected one.
         NoPortChecks(f);
         f.Service("Tomcat7", State::kRunning, "c:\\jre\\tomcat7.exe //RS//Tomcat7", 9);
       },
       nullptr,
       {kL.D("检查所需的工具..."), kL.D("请检查服务名 (name=\"Tomcat7\"): Tomcat 服务安装启动正常"),
        kL.E("Tomcat 错误的路径配置"), kL.E("请在 Ostrels Tomcat 或者 控制面板 设置中修改"),
        kL.E("首先手动卸载/禁用影响Tomcat的其他服务"),
        kL.E("错误的路径: c:\\jre\\tomcat7.exe //RS//Tomcat7"),
        kL.E("服务路径: <root>tomcat\\bin\\tomcat7.exe //RS//Tomcat7")},
       {},
       StatusColour::kYellow},
      {"ports: Java on 8005 is not blamed, a foreign program on 8080 is, the own exe on 8009 runs",
       [](ModuleFixture& f) {
         // JAVAW.EXE, in capitals, on 8005 gets only info lines. nginx.exe on 8080 is an error
         // naming its path and pid, and the module's own exe on 8009 is an info line. Each port
         // holder is first logged with the executable, its path and its service path, empty here.
         f.Proc("JAVAW.EXE", 30, "c:\\jre\\bin\\javaw.exe", {8005});
         f.Proc("nginx.exe", 31, "c:\\srv\\nginx.exe", {8080});
         f.Proc("tomcat7.exe", 32, kExe, {8009});
       },
       nullptr,
       Join({kNotInstalled,
             {kL.D("正在检查默认端口..."),
              kL.D("端口检测无法完成: JAVAW.EXE"),
              kL.D("检查应用: " + kExe),
              kL.D("进程路径: c:\\jre\\bin\\javaw.exe"),
              kL.D("进程服务路径: "),
              kL.I("Java 已经运行在端口 8005!"),
              kL.I("是否 Tomcat 已经运行?"),
              kL.D("端口检测无法完成: nginx.exe"),
              kL.D("检查应用: " + kExe),
              kL.D("进程路径: c:\\srv\\nginx.exe"),
              kL.D("进程服务路径: "),
              kL.E("检测到的问题:"),
              kL.E("端口 8080 被进程 \"c:\\srv\\nginx.exe\" PID 31 占用"),
              kL.E("Tomcat 不会启动，没有配置端口信息!"),
              kL.E("你需要卸载/禁用/重新启动软件"),
              kL.E("或重新配置 Tomcat 或者通过控制面板来使用不同的端口"),
              kL.D("端口检测无法完成: tomcat7.exe"),
              kL.D("检查应用: " + kExe),
              kL.D("进程路径: " + kExe),
              kL.D("进程服务路径: "),
              kL.I("Ostrels Tomcat 正在运行中 端口 8009")}}),
       {},
       StatusColour::kYellow},
      {"start as a service: net start, retried once silently",
       AsService,
       [](tTomcat& m, ModuleFixture& f) {
         // Only the first shell call is refused and the second succeeds, so the log shows return
         // code 0 and the launcher saw the same runas call twice.
         f.launcher.shell_results = {kRefused};
         m.Start();
       },
       {kL.N("尝试启动 Tomcat 服务..."), kL.D("命令执行 \"net start \"Tomcat7\"\""),
        kL.D("返回代码: 0")},
       {{"execute", "runas", "net", "start \"Tomcat7\"", kSwHide},
        {"execute", "runas", "net", "start \"Tomcat7\"", kSwHide}}},
      {"stop as a service: net stop without retry",
       AsService,
       [](tTomcat& m, ModuleFixture& f) {
         // The refused stop is logged as an error with the code and its system text. No second
         // call is made, and GlobalStatus is "stopping" regardless.
         f.launcher.shell_results = {kRefused};
         m.Stop();
         EXPECT_EQ(m.GlobalStatus, "stopping");
       },
       {kL.N("尝试停止 Tomcat 服务..."), kL.D("命令执行 \"net stop \"Tomcat7\"\""),
        kL.E("有可能是一个错误，返回代码: 1223 - The operation was canceled by the user.")},
       {{"execute", "runas", "net", "stop \"Tomcat7\"", kSwHide}}},
      {"services off: start runs catalina_start.bat minimised and waits; stop runs catalina_stop.bat hidden",
       ScriptsOnly,
       [](tTomcat& m, ModuleFixture&) {
         // Without service control the start script runs through execute and its exit code is
         // logged; the stop script runs through open and no code is logged.
         m.Start();
         m.Stop();
       },
       {kL.N("尝试再一次启动 Tomcat 功能..."), kL.D("命令执行 \"" + kCmd + "\" \"" + kStart + "\""),
        kL.D("Return code: 0"), kL.N("尝试再一次停止 Tomcat"),
        kL.D("命令执行 \"" + kCmd + "\" \"" + kStop + "\"")},
       {{"execute", "open", kCmd, kStart, kSwMinimize}, {"open", "open", kCmd, kStop, kSwHide}}},
      {"a failing start script is reported through its exit code; hidden when TomcatVisible is off",
       [](ModuleFixture& f) {
         ScriptsOnly(f);
         Config().TomcatVisible = false;
         // Exit code 3 from the start script adds three error lines. With TomcatVisible off, the
         // window is hidden rather than minimised.
         f.launcher.exit_code = 3;
       },
       [](tTomcat& m, ModuleFixture&) { m.Start(); },
       {kL.N("尝试再一次启动 Tomcat 功能..."), kL.D("命令执行 \"" + kCmd + "\" \"" + kStart + "\""),
        kL.D("Return code: 3"), kL.E("Tomcat 服务安装停止错误返回代码: 3"),
        kL.E("请确保您有Java JDK或JRE的安装和所需的端口是否免费"),
        kL.E("检查 \"/ostrel/tomcat/logs\" 文件获取相关日志")},
       {{"execute", "open", kCmd, kStart, kSwHide}}},
      {"not installed: start only hints, stop still runs the stop script",
       NoPortChecks,
       [](tTomcat& m, ModuleFixture&) {
         // The service is not installed and services are enabled: Start logs only the install hint
         // and launches nothing, while Stop still runs the stop script.
         m.Start();
         m.Stop();
       },
       {kL.E("请先安装 Tomcat 服务"), kL.N("尝试再一次停止 Tomcat"),
        kL.D("命令执行 \"" + kCmd + "\" \"" + kStop + "\"")},
       {{"open", "open", kCmd, kStop, kSwHide}}},
      {"install runs catalina_service.bat with the name as configured",
       NoPortChecks,
       [](tTomcat& m, ModuleFixture&) { m.ServiceInstall(); },
       {kL.N("Tomcat 安装服务..."),
        kL.D("命令执行 \"" + kCmd + "\" \"/c \"\"<root>catalina_service.bat\" install Tomcat7\"\""),
        kL.D("返回代码: 0")},
       {{"execute", "runas", kCmd, "/c \"\"<root>catalina_service.bat\" install Tomcat7\"",
         kSwHide}}},
      {"a failed install offers the Java download page",
       NoPortChecks,
       [](tTomcat& m, ModuleFixture& f) {
         // A refused install, with OK chosen in the question box, opens kJavaDownloadPage. The box
         // is recorded as an "ask" call between the two launcher calls.
         f.launcher.shell_results = {kRefused};
         f.launcher.ok_chosen = true;
         m.ServiceInstall();
       },
       {kL.N("Tomcat 安装服务..."),
        kL.D("命令执行 \"" + kCmd + "\" \"/c \"\"<root>catalina_service.bat\" install Tomcat7\"\""),
        kL.D("返回代码: 1223"), kL.E("Tomcat 服务安装停止错误返回代码: 1223"),
        kL.E("请确保您有Java JDK或JRE的安装和所需的端口是否可用"),
        kL.E("检查 \"/ostrel/tomcat/logs\" 文件获取相关日志")},
       {{"execute", "runas", kCmd, "/c \"\"<root>catalina_service.bat\" install Tomcat7\"",
         kSwHide},
        {"ask", "", "Java JDK提示", "系统检测到你没有安装Java JDK, 是否需要现在下载!", 0},
        {"open", "open", kJavaDownloadPage, "", kSwShow}}},
      {"install with services disabled does nothing",
       [](ModuleFixture& f) {
         // With services disabled, installing logs nothing and launches nothing.
         NoPortChecks(f);
         Config().EnableServices.Tomcat = false;
       },
       [](tTomcat& m, ModuleFixture&) { m.ServiceInstall(); },
       {},
       {}},
      {"uninstall: remove NAME, its failure without a message box",
       AsService,
       [](tTomcat& m, ModuleFixture& f) {
         // The refusal and the OK answer are the same as for the failed install, yet uninstall
         // only logs the error lines and asks nothing.
         f.launcher.shell_results = {kRefused};
         f.launcher.ok_chosen = true;
         m.ServiceUnInstall();
       },
       {kL.N("卸载服务..."),
        kL.D("命令执行 \"" + kCmd + "\" \"/c \"\"<root>catalina_service.bat\" remove Tomcat7\"\""),
        kL.D("返回代码: 1223"), kL.E("Tomcat 服务安装停止错误返回代码: 1223"),
        kL.E("请确保您有Java JDK或JRE的安装和所需的端口是否免费"),
        kL.E("检查 \"/ostrel/tomcat/logs\" 文件获取相关日志")},
       {{"execute", "runas", kCmd, "/c \"\"<root>catalina_service.bat\" remove Tomcat7\"",
         kSwHide}}},
      {"a name a batch file would act on is refused; net still gets it quoted",
       [](ModuleFixture& f) {
         // The configured name contains "&" and ">", so install and remove are refused before
         // anything runs. net start receives the name with its blanks removed, in quotes, and the
         // fixture's service is registered under that form.
         NoPortChecks(f);
         Config().ServiceNames.Tomcat = "T7 & echo x>pwned";
         f.Service("T7&echox>pwned", State::kStopped, kServicePath);
       },
       [](tTomcat& m, ModuleFixture&) {
         m.ServiceInstall();
         m.ServiceUnInstall();
         m.Start();
       },
       {kL.N("Tomcat 安装服务..."),
        kL.E("命令已拒绝: \"install T7 & echo x>pwned\" 含有命令解释器会执行的字符"),
        kL.N("卸载服务..."),
        kL.E("命令已拒绝: \"remove T7 & echo x>pwned\" 含有命令解释器会执行的字符"),
        kL.N("尝试启动 Tomcat 服务..."), kL.D("命令执行 \"net start \"T7&echox>pwned\"\""),
        kL.D("返回代码: 0")},
       {{"execute", "runas", "net", "start \"T7&echox>pwned\"", kSwHide}}},
      {"a name with a blank is passed as configured (the batch file sees two words)",
       [](ModuleFixture& f) {
         // A blank in the name is neither refused nor quoted for the batch file.
         NoPortChecks(f);
         Config().ServiceNames.Tomcat = "Tomcat 7";
       },
       [](tTomcat& m, ModuleFixture&) { m.ServiceInstall(); },
       {kL.N("Tomcat 安装服务..."),
        kL.D("命令执行 \"" + kCmd +
             "\" \"/c \"\"<root>catalina_service.bat\" install Tomcat 7\"\""),
        kL.D("返回代码: 0")},
       {{"execute", "runas", kCmd, "/c \"\"<root>catalina_service.bat\" install Tomcat 7\"",
         kSwHide}}},
      {"admin opens the HTTP port, also for 80",
       NoPortChecks,
       [](tTomcat& m, ModuleFixture&) {
         // The URL always names the port, 80 included.
         Config().ServicePorts.TomcatHTTP = 80;
         m.Admin();
       },
       {kL.D("命令执行 \"http://localhost:80/\"")},
       {{"open", "open", "http://localhost:80/", "", kSwShow}}},
      {"any Java process serving the HTTP port is Tomcat; a stop before any Start is not unexpected",
       NoPortChecks,
       [](tTomcat& m, ModuleFixture& f) {
         // At the start of the action GlobalStatus reads "running". Of the two java.exe processes
         // only pid 40, on 18080, is taken, and its port becomes the caption. When both vanish,
         // only the state change is logged, without the unexpected-stop block.
         EXPECT_EQ(m.GlobalStatus, "running");
         f.Proc("java.exe", 40, "d:\\anywhere\\java.exe", {18080});
         f.Proc("java.exe", 41, "d:\\anywhere\\java.exe", {9090});
         f.Tick(m);
         EXPECT_EQ(m.PIDList, (std::vector<std::uint32_t>{40}));
         EXPECT_EQ(f.view.colour, StatusColour::kLightGreen);
         EXPECT_EQ(f.view.port_caption, "18080");
         f.procs.procs.clear();
         f.tcp.rows.clear();
         f.Tick(m);
       },
       {kL.N("检测到状态变化: Stopped")},
       {},
       StatusColour::kButtonFace},
      {"after a Start the stop is unexpected; after a Stop it is not",
       NoPortChecks,
       [](tTomcat& m, ModuleFixture& f) {
         // Start is called while Tomcat runs and, since nothing is installed, only hints; the
         // disappearance that follows logs kUnexpected. After Stop, the next disappearance logs
         // only the state change.
         f.Proc("tomcat7.exe", 40, kExe, {8080});
         f.Tick(m);
         m.Start();
         f.procs.procs.clear();
         f.tcp.rows.clear();
         f.Tick(m);
         f.Proc("java.exe", 41, "", {8080});
         f.Tick(m);
         m.Stop();
         f.procs.procs.clear();
         f.tcp.rows.clear();
         f.Tick(m);
       },
       Join({{kL.E("请先安装 Tomcat 服务"), kL.N("检测到状态变化: Stopped")},
             kUnexpected,
             {kL.N("检测到状态变化: Running"), kL.N("尝试再一次停止 Tomcat"),
              kL.D("命令执行 \"" + kCmd + "\" \"" + kStop + "\""),
              kL.N("检测到状态变化: Stopped")}}),
       {{"open", "open", kCmd, kStop, kSwHide}}},
      {"auto-start",
       NoPortChecks,
       [](tTomcat& m, ModuleFixture& f) {
         // The first auto-start finds Tomcat stopped and tries Start, which only hints. With
         // java.exe on 8080, the second auto-start is aborted because Tomcat already runs.
         m.AutoStart = true;
         f.Tick(m);
         f.Proc("java.exe", 41, "", {8080});
         m.AutoStart = true;
         f.Tick(m);
       },
       {kL.N("自动启动：开始进行..."), kL.E("请先安装 Tomcat 服务"),
        kL.N("检测到状态变化: Running"), kL.I("自动启动中止：Tomcat 服务已经在运行中")},
       {}},
  };
  control_test::RunModuleCases<tTomcat>(cases, Prepare);
}

// The script path inside the interpreter's quotes: "&", "(", blanks stay
// quoted; "%" (expanded by the interpreter even inside quotes) is refused.
TEST(TomcatModule, RootsInTheInterpreterLine) {
  const std::vector<Case> accepted = {
      {"stop script under a root with & ( ) and blanks",
       NoPortChecks,
       [](tTomcat& m, ModuleFixture&) { m.Stop(); },
       {kL.N("尝试再一次停止 Tomcat"), kL.D("命令执行 \"" + kCmd + "\" \"" + kStop + "\"")},
       {{"open", "open", kCmd, kStop, kSwHide}}},
  };
  // Under the root "a&b (x) c" the stop script still runs, with the root inside the quotes.
  control_test::RunModuleCases<tTomcat>(accepted, Prepare, "a&b (x) c");
  const std::vector<Case> refused = {
      {"stop script under a root with %",
       NoPortChecks,
       [](tTomcat& m, ModuleFixture&) { m.Stop(); },
       {kL.N("尝试再一次停止 Tomcat"),
        kL.E("命令已拒绝: \"<root>catalina_stop.bat\" 含有命令解释器会执行的字符")},
       {}},
  };
  // A root containing "%" gets the stop script refused, and the launcher gets no call.
  control_test::RunModuleCases<tTomcat>(refused, Prepare, "100%path%");
}

}  // namespace
