/*
 * Builds the Tomcat module on TModule: kTomcat supplies its texts and its net start and stop
 * behaviour, and the overrides supply paths, ports, process recognition and the script fallbacks.
 * The constructor checks the executable and the three batch files. It goes on to CheckIsService
 * and CheckPorts only when the row is not yellow. Every script action takes one path: ScriptParams
 * vets and builds the interpreter line, Interpreter picks cmd, the command is logged and run
 * through env_.launch, and a nonzero code goes to ReportScriptFailure.
 */
#include "core/tomcat.h"

#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/module_view.h"
#include "core/netstat.h"
#include "core/processes.h"
#include "core/text.h"
#include "core/translate.h"
#include "platform/fileio.h"

namespace control {

namespace {

const ModuleProfile kTomcat = {
    .name = "Tomcat",
    .tag = "Tomcat",
    .service_ok = "Tomcat 服务安装启动正常",
    .service_missing = "Tomcat 服务没有安装",
    .check_line = "请检查服务名 (name=\"%s\"): %s",
    .check_line_without_white = false,
    .not_installed = "Tomcat提示：服务未安装",
    .path_ok = "Tomcat 服务路径: %s",
    .path_ok_with_name = false,
    .other_services = "首先手动卸载/禁用影响Tomcat的其他服务",
    .port_header = "正在检查默认端口...",
    .has_service = true,
    .own_service_port = "Ostrels %s SSL 端口 %d",
    .problem_line = "检测到的问题:",
    .java_holders = true,
    .start = {"尝试启动 %s 服务...", NetSteps::Retry::kSilent, nullptr, ltDefault, false,
              "有可能是一个错误，返回代码: %d - %s", NetSteps::Success::kReturnCode},
    .stop = {"尝试停止 %s 服务...", NetSteps::Retry::kNone, nullptr, ltDefault, false,
             "有可能是一个错误，返回代码: %d - %s", NetSteps::Success::kReturnCode},
    .stopping_status = "stopping",
    .kill_line = "尝试停止",
    .count_rule = false,
    .running_word = "Running",
    .stopped_word = "Stopped",
    .status_type = ltDefault,
    .six_unexpected_lines = true,
    .autostart_type = ltDefault,
};

// Script names are appended straight to Process().root, so root must already end in a backslash;
// TfMain::FormCreate ensures this before any module is made.
const char kStartScript[] = "catalina_start.bat";
const char kStopScript[] = "catalina_stop.bat";
const char kServiceScript[] = "catalina_service.bat";
// kPortsHint follows a failed removal or script start; kInstallHint follows a failed install.
const char kPortsHint[] = "请确保您有Java JDK或JRE的安装和所需的端口是否免费";
const char kInstallHint[] = "请确保您有Java JDK或JRE的安装和所需的端口是否可用";

}  // namespace

tTomcat::tTomcat(const ModuleEnv& env) : TModule(env, kTomcat) {
  GlobalStatus = "running";
  if (!FileExists(ExePath())) ReportMissingExecutable();
  // With services off, only the main service button is disabled here; the tool checks below still
  // run.
  if (!Config().EnableServices.Tomcat) {
    AddLog(Format(_("%s 服务已经禁用."), {ModuleName}), ltDebug);
    env_.view.DisableMainServiceButton();
  }
  AddLog(_("检查所需的工具..."), ltDebug);
  const struct {
    const char* script;
    const char* missing;
  } scripts[] = {{kStartScript, "catalina_start.bat 文件不存在"},
                 {kStopScript, "catalina_stop.bat 文件不存在"},
                 {kServiceScript, "catalina_service.bat 文件不存在"}};
  // Each missing script logs its own error and turns the row yellow, so with all three missing
  // there are three error lines.
  for (const auto& s : scripts) {
    if (FileExists(Process().root + s.script)) continue;
    env_.view.SetStatusColour(StatusColour::kYellow);
    AddLog(_(s.missing), ltError);
  }
  // The colour doubles as the failure flag. Yellow, whether set by this loop or earlier, disables
  // every control and skips the service and port checks.
  if (env_.view.GetStatusColour() == StatusColour::kYellow) {
    env_.view.EnableAdmin(false);
    env_.view.DisableMainServiceButton();
    env_.view.EnableStartStop(false);
    env_.view.EnableService(false);
    return;
  }
  CheckIsService();
  CheckPorts();
}

std::string tTomcat::ExePath() const {
  return Process().root + "tomcat\\bin\\" + Config().BinaryNames.Tomcat;
}

// Whitespace is removed only here; install, remove and the path hint pass the configured name as
// it is.
std::string tTomcat::ServiceName() const { return RemoveWhiteSpace(Config().ServiceNames.Tomcat); }

// Order is shutdown port, HTTP, AJP.
std::vector<int> tTomcat::Ports() const {
  const auto& p = Config().ServicePorts;
  return {p.Tomcat, p.TomcatHTTP, p.TomcatAJP};
}

bool tTomcat::ServicesEnabled() const { return Config().EnableServices.Tomcat; }

std::string tTomcat::BinaryName() const { return Config().BinaryNames.Tomcat; }

std::string tTomcat::ServicePathHint() const {
  return Format(_("服务路径: %stomcat\\bin\\%s //RS//%s"),
                {Process().root, Config().BinaryNames.Tomcat, Config().ServiceNames.Tomcat});
}

std::string tTomcat::Interpreter() {
  return FileExists(kSysnativeInterpreter) ? kSysnativeInterpreter : "cmd";
}

std::string tTomcat::AdminAddress() const {
  return "http://localhost:" + std::to_string(Config().ServicePorts.TomcatHTTP) + "/";
}

// The process name is lower-cased and must start with "java.exe" or the lower-cased binary name. A
// matching name alone is not enough: the HTTP port must also appear as text in the ports netstat
// lists for that PID.
bool tTomcat::IsOwnProcess(const ProcessEntry& e) {
  const std::string name = LowerAscii(e.name);
  if (name.rfind("java.exe", 0) != 0 && name.rfind(LowerAscii(BinaryName()), 0) != 0) return false;
  return env_.netstat.GetPorts4PID(e.pid).find(std::to_string(Config().ServicePorts.TomcatHTTP)) !=
         std::string::npos;
}

// The root-based path is checked as a quoted path and args as a batch argument. An empty return is
// the refusal signal that every caller tests before running anything.
std::string tTomcat::ScriptParams(const char* script, const std::string& args) {
  const std::string path = Process().root + script;
  if (!SafeForInterpreter(path, InterpreterText::kQuotedPath)) {
    AddLog(Format(_("命令已拒绝: \"%s\" 含有命令解释器会执行的字符"), {path}), ltError);
    return "";
  }
  if (!SafeForInterpreter(args, InterpreterText::kBatchArgument)) {
    AddLog(Format(_("命令已拒绝: \"%s\" 含有命令解释器会执行的字符"), {args}), ltError);
    return "";
  }
  return InterpreterParams(path, args);
}

// Writes three error lines: the code, the translated hint, and where the logs are.
void tTomcat::ReportScriptFailure(long long result, const char* hint) {
  AddLog(Format(_("%s 服务安装停止错误返回代码: %d"), {ModuleName, result}), ltError);
  AddLog(_(hint), ltError);
  AddLog(_("检查 \"/ostrel/tomcat/logs\" 文件获取相关日志"), ltError);
}

// Does nothing with services disabled; removal has no such guard.
void tTomcat::ServiceInstall() {
  if (!Config().EnableServices.Tomcat) return;
  AddLog(_("Tomcat 安装服务..."), ltDefault);
  const std::string params =
      ScriptParams(kServiceScript, "install " + Config().ServiceNames.Tomcat);
  if (params.empty()) return;
  const std::string interpreter = Interpreter();
  AddLog(Format(_("命令执行 \"%s\" \"%s\""), {interpreter, params}), ltDebug);
  const long long result = env_.launch.RunAsAdmin(interpreter, params, kSwHide);
  AddLog(Format(_("返回代码: %d"), {result}), ltDebug);
  // Any nonzero code reports the failure and then offers to open kJavaDownloadPage.
  if (result == 0) return;
  ReportScriptFailure(result, kInstallHint);
  if (env_.launch.AskOkCancel("Java JDK提示", "系统检测到你没有安装Java JDK, 是否需要现在下载!")) {
    env_.launch.ShellOpen(kJavaDownloadPage);
  }
}

void tTomcat::ServiceUnInstall() {
  AddLog(_("卸载服务..."), ltDefault);
  const std::string params = ScriptParams(kServiceScript, "remove " + Config().ServiceNames.Tomcat);
  if (params.empty()) return;
  const std::string interpreter = Interpreter();
  AddLog(Format(_("命令执行 \"%s\" \"%s\""), {interpreter, params}), ltDebug);
  const long long result = env_.launch.RunAsAdmin(interpreter, params, kSwHide);
  AddLog(Format(_("返回代码: %d"), {result}), ltDebug);
  if (result != 0) ReportScriptFailure(result, kPortsHint);
}

// Without an installed service the base class handles it. Otherwise catalina_start.bat runs
// minimized when TomcatVisible is set, and hidden when it is not.
void tTomcat::StartWithoutService() {
  if (!isService) {
    TModule::StartWithoutService();
    return;
  }
  AddLog(Format(_("尝试再一次启动 %s 功能..."), {ModuleName}), ltDefault);
  const std::string params = ScriptParams(kStartScript, "");
  if (params.empty()) return;
  const std::string interpreter = Interpreter();
  AddLog(Format(_("命令执行 \"%s\" \"%s\""), {interpreter, params}), ltDebug);
  const int show = Config().TomcatVisible ? kSwMinimize : kSwHide;
  const long long result = env_.launch.ExecuteFile("open", interpreter, params, true, show);
  AddLog(Format(_("Return code: %d"), {result}), ltDebug);
  if (result != 0) ReportScriptFailure(result, kPortsHint);
}

// The stop script runs through ShellOpen with root as its working folder. Unlike the start script,
// its result is neither logged nor checked.
void tTomcat::StopWithoutService() {
  AddLog(Format(_("尝试再一次停止 %s"), {ModuleName}), ltDefault);
  const std::string params = ScriptParams(kStopScript, "");
  if (params.empty()) return;
  const std::string interpreter = Interpreter();
  AddLog(Format(_("命令执行 \"%s\" \"%s\""), {interpreter, params}), ltDebug);
  env_.launch.ShellOpen(interpreter, params, Process().root, kSwHide);
}

// Opens AdminAddress, the HTTP port on localhost.
void tTomcat::Admin() { OpenAddress(AdminAddress()); }

}  // namespace control
