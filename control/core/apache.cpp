/*
 * Controls the distribution's Apache server. A ModuleProfile of message ids and switches is handed
 * to TModule, and the overrides here supply the paths, service name, ports and admin address that
 * the shared code works with. The constructor reports a missing executable. It then either checks
 * the service and ports or, when services are disabled in the settings, logs that and disables the
 * service button. Installing and uninstalling run the server binary elevated, with a -k verb and
 * the quoted service name. Admin opens the local address in the configured browser or through the
 * shell.
 */
#include "core/apache.h"

#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/module_view.h"
#include "core/text.h"
#include "core/translate.h"
#include "platform/fileio.h"

namespace control {

namespace {

// Message ids and switches for the shared module code; the start and stop entries differ in their
// retry setting and in which return code decides success.
const ModuleProfile kApache = {
    .name = "Apache",
    .tag = "Apache",
    .service_ok = "Apache 服务安装启动正常",
    .service_missing = "Apache 服务没有安装",
    .check_line = "请检查服务名 (name=\"%s\"): %s",
    .check_line_without_white = false,
    .not_installed = "Apache提示：服务未安装",
    .path_ok = "Apache 服务路径: %s",
    .path_ok_with_name = false,
    .other_services = "首先手动卸载/禁用影响Apache的其他服务",
    .port_header = "正在检查默认端口...",
    .has_service = true,
    .own_service_port = "Ostrels %s SSL 端口 %d",
    .problem_line = "检测到的问题:",
    .java_holders = false,
    .start = {"尝试启动 %s 服务...", NetSteps::Retry::kNone, nullptr, ltDefault, true,
              "启动失败，返回代码: %d - %s", NetSteps::Success::kReturnCode},
    .stop = {"尝试停止 %s 服务...", NetSteps::Retry::kLogged, "再一次尝试停止 %s 服务...", ltInfo,
             false, "有可能是一个错误，返回代码: %d - %s",
             NetSteps::Success::kFirstAttemptReturnCode},
    .stopping_status = "Stopping",
    .kill_line = "正在尝试停止",
    .count_rule = true,
    .running_word = "Running",
    .stopped_word = "Stopped",
    .status_type = ltInfo,
    .six_unexpected_lines = true,
    .autostart_type = ltInfo,
};

}  // namespace

tApache::tApache(const ModuleEnv& env) : TModule(env, kApache) {
  // A missing executable is only reported; construction goes on.
  if (!FileExists(ExePath())) ReportMissingExecutable();
  // The service state and ports are checked only when services are enabled for Apache; otherwise
  // the row's service button is disabled.
  if (Config().EnableServices.Apache) {
    CheckIsService();
    CheckPorts();
  } else {
    AddLog(Format(_("%s 服务已经禁用."), {ModuleName}), ltDebug);
    env_.view.DisableMainServiceButton();
  }
}

std::string tApache::ExePath() const {
  // The root already ends in a backslash, so with the defaults this gives root +
  // "apache\bin\httpd.exe".
  return Process().root + "apache\\bin\\" + Config().BinaryNames.Apache;
}

// White space is dropped, so a configured "Apache 2.4" is used as "Apache2.4".
std::string tApache::ServiceName() const { return RemoveWhiteSpace(Config().ServiceNames.Apache); }

std::vector<int> tApache::Ports() const {
  // Plain HTTP port first, then SSL (80 and 443 by default).
  return {Config().ServicePorts.Apache, Config().ServicePorts.ApacheSSL};
}

bool tApache::ServicesEnabled() const { return Config().EnableServices.Apache; }

std::string tApache::BinaryName() const { return Config().BinaryNames.Apache; }

std::string tApache::ServicePathHint() const {
  return Format(_("服务路径: \"%sapache\\bin\\%s\" -k runservice"),
                {Process().root, Config().BinaryNames.Apache});
}

std::string tApache::AdminAddress() const {
  std::string address = "http://localhost";
  if (Config().ServicePorts.Apache != 80)
    address += ":" + std::to_string(Config().ServicePorts.Apache);
  return address + "/";
}

void tApache::RunInstaller(const std::string& verb_args, bool install) {
  const std::string exe = ExePath();
  // The service name goes through QuoteArgument so it stays one argument after -n.
  const std::string params = verb_args + " -n " + QuoteArgument(ServiceName());
  AddLog(install ? _("Apache 安装服务...") : _("卸载服务..."), ltDefault);
  AddLog(Format(_("start \"%s %s\""), {exe, params}), ltDebug);
  // Runs elevated with the window hidden; a non-zero result gets one retry with the same
  // arguments.
  long long result = env_.launch.RunAsAdmin(exe, params, kSwHide);
  if (result != 0) {
    result = env_.launch.RunAsAdmin(exe, params, kSwHide);
    // Only an install logs the retry itself; an uninstall logs the second attempt's return code at
    // debug level.
    if (install)
      AddLog(_("Apache 重试安装服务..."), ltDefault);
    else
      AddLog(Format(_("返回代码: %d"), {result}), ltDebug);
  }
  // When the first attempt failed, result holds the second attempt's code here, so the error is
  // logged only when both attempts failed.
  if (result != 0) {
    AddLog(Format(_("有可能是一个错误，返回代码: %d - %s"),
                  {result, env_.launch.SystemErrorMessage(result)}),
           ltError);
  }
}

void tApache::ServiceInstall() { RunInstaller("-k install", true); }

void tApache::ServiceUnInstall() { RunInstaller("-k uninstall", false); }

void tApache::Admin() {
  const std::string address = AdminAddress();
  // With a browser configured, the address is passed to it as its parameter; otherwise the address
  // itself is opened and the shell picks the program.
  if (!Config().BrowserApp.empty())
    env_.launch.ShellOpen(Config().BrowserApp, address, Process().root, kSwShow);
  else
    env_.launch.ShellOpen(address, "", Process().root, kSwShow);
}

}  // namespace control
