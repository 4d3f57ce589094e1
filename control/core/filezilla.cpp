/*
 * Controls the FTP server module. The constructor checks that the server executable exists,
 * honours the service switch, then runs TModule's service and port checks. The other methods
 * supply paths, names and ports from the configuration to TModule, and drive service install,
 * removal and the admin tool through the launch helpers. The static profile holds the log texts
 * and step rules TModule applies to this module.
 */
#include "core/filezilla.h"

#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/module_view.h"
#include "core/text.h"
#include "core/translate.h"
#include "platform/fileio.h"

namespace control {

namespace {

// Start and stop go through net and retry a failure once without a log line, then log the return
// code; six_unexpected_lines selects the long crash report.
const ModuleProfile kFileZilla = {
    .name = "FileZilla",
    .tag = "filezilla",
    .service_ok = "FileZilla 服务安装启动正常",
    .service_missing = "FileZilla 服务没有安装",
    .check_line = "请检查服务名 (name=\"%s\"): %s",
    .check_line_without_white = false,
    .not_installed = "FileZilla提示：服务未安装",
    .path_ok = "%s 服务路径: %s",
    .path_ok_with_name = true,
    .other_services = "首先手动卸载/禁用影响FileZilla的其他服务",
    .port_header = "正在检查默认端口...",
    .has_service = true,
    .own_service_port = "Ostrels %s SSL 端口 %d",
    .problem_line = "检测到的问题:",
    .java_holders = false,
    .start = {"尝试启动 %s 服务...", NetSteps::Retry::kSilent, nullptr, ltDefault, false,
              "有可能是一个错误，返回代码: %d - %s", NetSteps::Success::kReturnCode},
    .stop = {"尝试停止 %s 服务...", NetSteps::Retry::kSilent, nullptr, ltDefault, false,
             "有可能是一个错误，返回代码: %d = - %s", NetSteps::Success::kReturnCode},
    .stopping_status = "Stopping",
    .kill_line = "尝试停止",
    .count_rule = false,
    .running_word = "Running",
    .stopped_word = "Stopped",
    .status_type = ltDefault,
    .six_unexpected_lines = true,
    .autostart_type = ltDefault,
};

}  // namespace

tFileZilla::tFileZilla(const ModuleEnv& env) : TModule(env, kFileZilla) {
  isService = false;
  // A missing configured binary is reported only if the stock "FileZilla server.exe" is also
  // absent.
  if (!FileExists(ExePath())) {
    AddLog(_("Checking for alternate module existence..."), ltDebug);
    if (!FileExists(Process().root + "FileZillaFTP\\FileZilla server.exe"))
      ReportMissingExecutable();
  }
  if (!Config().EnableServices.FileZilla) {
    AddLog(Format(_("%s 服务已经禁用"), {ModuleName}), ltDebug);
    env_.view.DisableMainServiceButton();
  }
  // CheckPorts reads isService, so it runs after the service check.
  CheckIsService();
  CheckPorts();
}

std::string tFileZilla::ExePath() const {
  return Process().root + "FileZillaFTP\\" + Config().BinaryNames.FileZilla;
}

std::string tFileZilla::AdminExePath() const {
  return Process().root + "filezillaftp\\" + Config().BinaryNames.FileZillaAdmin;
}

std::string tFileZilla::ServiceName() const {
  // The service is registered under the configured name with white space removed; the display name
  // in ServiceInstall keeps the name as configured.
  return RemoveWhiteSpace(Config().ServiceNames.FileZilla);
}

std::vector<int> tFileZilla::Ports() const {
  return {Config().ServicePorts.FileZilla, Config().ServicePorts.FileZillaAdmin};
}

bool tFileZilla::ServicesEnabled() const { return Config().EnableServices.FileZilla; }

std::string tFileZilla::BinaryName() const { return Config().BinaryNames.FileZilla; }

std::string tFileZilla::ServicePathHint() const {
  return Format(_("服务路径: \"%sFileZillaFTP\\%s\""),
                {Process().root, Config().BinaryNames.FileZilla});
}

// A nonzero code is logged as an error with the system's text for it; 0 gets only a debug line.
void tFileZilla::ReportResult(long long result) {
  if (result != 0) {
    AddLog(Format(_("有可能是一个错误，返回代码: %d - %s"),
                  {result, env_.launch.SystemErrorMessage(result)}),
           ltError);
  } else {
    AddLog(Format(_("返回代码: %d"), {result}), ltDebug);
  }
}

void tFileZilla::ServiceInstall() {
  const std::string exe = Process().root + "filezillaftp\\" + Config().BinaryNames.FileZilla;
  // Two separate launches that are not waited for: the first sets the service name, the second the
  // display name, each passed as one argument.
  for (const std::string& params :
       {"-servicename " + PlainArgument(ServiceName()),
        "-servicedisplayname " + PlainArgument(Config().ServiceNames.FileZilla)}) {
    AddLog(Format(_("命令执行 \"%s %s\""), {exe, params}), ltDebug);
    env_.launch.ShellOpen(exe, params, Process().root, kSwHide);
  }
  AddLog(_("Filezilla 安装服务..."), ltDefault);
  AddLog(Format(_("命令执行 \"%s %s\""), {exe, "-install auto"}), ltDebug);
  // The install runs elevated and is waited for; its RunAsAdmin result is logged.
  ReportResult(env_.launch.RunAsAdmin(exe, "-install auto", kSwHide));
}

void tFileZilla::ServiceUnInstall() {
  AddLog("Uninstalling service...", ltDefault);
  AddLog(Format(_("命令执行 \"%s\" \"%s\""), {ExePath(), "-uninstall"}), ltDebug);
  ReportResult(env_.launch.RunAsAdmin(ExePath(), "-uninstall", kSwHide));
}

// With no service there is nothing to stop, so this logs the same install hint as starting instead
// of TModule's forced kill.
void tFileZilla::StopWithoutService() { StartWithoutService(); }

void tFileZilla::Admin() {
  const std::string admin = AdminExePath();
  AddLog(Format(_("命令执行 \"%s\""), {admin}), ltDebug);
  // Opens the admin tool visibly in the root folder, without waiting.
  env_.launch.ShellOpen(admin, "", Process().root, kSwShow);
}

}  // namespace control
