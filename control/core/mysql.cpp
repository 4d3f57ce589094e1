/*
 * Controls the distribution's MySQL server through the shared TModule steps, driven by the kMySQL
 * profile. The constructor runs its checks once, in a fixed order: the executable, whether
 * services are enabled, the service query, then the ports. Every path hook derives from
 * Process().root and the BinaryNames, ServiceNames and ServicePorts entries of Config(), so a
 * change there moves the executable path, the command lines and the port check together. Service
 * install and removal run the server binary elevated and hidden, and each retries once after a
 * non-zero result.
 */
#include "core/mysql.h"

#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/module_view.h"
#include "core/text.h"
#include "core/translate.h"
#include "platform/fileio.h"

namespace control {

namespace {

// Both net steps log a second attempt and report kStarted or kStopped after success. Result 1077
// is not accepted as success, and the process-count rule is off.
const ModuleProfile kMySQL = {
    .name = "MySQL",
    .tag = "mysql",
    .service_ok = "服务成功安装",
    .service_missing = "服务没有安装",
    .check_line = "检查服务 (name=\"%s\"): %s",
    .check_line_without_white = true,
    .not_installed = "服务信息: 服务没有安装",
    .path_ok = "%s 服务路径: %s",
    .path_ok_with_name = true,
    .other_services = "首先手动卸载/禁用影响Mysql的其他服务",
    .port_header = "正在检查默认端口...",
    .has_service = true,
    .own_service_port = "Ostrels %s 正在运行中 端口 %d",
    .problem_line = nullptr,
    .java_holders = false,
    .start = {"尝试启动 %s 服务....", NetSteps::Retry::kLogged, "再一次尝试启动 %s 服务....",
              ltDefault, false, "有可能是一个错误，返回代码: %d - %s", NetSteps::Success::kStarted},
    .stop = {"尝试停止 %s 服务....", NetSteps::Retry::kLogged, "再一次尝试停止 %s 服务....",
             ltDefault, false, "有可能是一个错误，返回代码: %d - %s", NetSteps::Success::kStopped},
    .stopping_status = "Stopping",
    .kill_line = "尝试停止",
    .count_rule = false,
    .running_word = "Running",
    .stopped_word = "Stopped",
    .status_type = ltInfo,
    .six_unexpected_lines = true,
    .autostart_type = ltDefault,
};

// With root "C:\dist\" this yields "C:\dist\mysql\bin\". ExePath, the my.ini argument of
// ServiceInstall and ServicePathHint all build on this folder.
std::string BinFolder() { return Process().root + "mysql\\bin\\"; }

}  // namespace

tMySQL::tMySQL(const ModuleEnv& env) : TModule(env, kMySQL) {
  if (!FileExists(ExePath())) ReportMissingExecutable();
  if (!Config().EnableServices.MySQL) {
    AddLog(Format(_("%s 服务已经禁用."), {ModuleName}), ltDebug);
    env_.view.DisableMainServiceButton();
  }
  // These run even after a missing executable was reported, so the service and port lines still
  // appear.
  CheckIsService();
  CheckPorts();
}

std::string tMySQL::ExePath() const { return BinFolder() + Config().BinaryNames.MySQL; }

std::string tMySQL::ServiceName() const { return Config().ServiceNames.MySQL; }

std::vector<int> tMySQL::Ports() const { return {Config().ServicePorts.MySQL}; }

bool tMySQL::ServicesEnabled() const { return Config().EnableServices.MySQL; }

std::string tMySQL::BinaryName() const { return Config().BinaryNames.MySQL; }

std::string tMySQL::ServicePathHint() const {
  return Format(_("服务安装: %smysql\\bin\\%s --defaults-file=%smysql\\bin\\my.ini %s"),
                {Process().root, Config().BinaryNames.MySQL, Process().root, ServiceName()});
}

std::string tMySQL::AdminAddress() const {
  const int port = Config().ServicePorts.Apache;
  if (port == 80) return "http://localhost/phpmyadmin/";
  return "http://localhost:" + std::to_string(port) + "/phpmyadmin";
}

void tMySQL::ServiceInstall() {
  // Already installed as a service, so there is nothing to do. The defaults file is passed so that
  // the installed service reads the distribution's my.ini.
  if (isService) return;
  const std::string file = "\"" + ExePath() + "\"";
  const std::string params = "--install " + QuoteArgument(ServiceName()) +
                             " --defaults-file=" + QuoteArgument(BinFolder() + "my.ini");
  AddLog(_("Mysql 安装服务开始..."), ltDefault);
  AddLog(Format(_("命令执行 %s %s"), {file, params}), ltDebug);
  long long result = env_.launch.RunAsAdmin(file, params, kSwHide);
  if (result != 0) {
    AddLog(_("Mysql 正在重试安装服务..."), ltDefault);
    // Only the second result is reported, so a failure followed by a success logs no error.
    result = env_.launch.RunAsAdmin(file, params, kSwHide);
  }
  if (result != 0) {
    AddLog(Format(_("有可能是一个错误，返回代码: %d - %s"),
                  {result, env_.launch.SystemErrorMessage(result)}),
           ltError);
  }
}

void tMySQL::ServiceUnInstall() {
  // Without an installed service there is nothing to remove.
  if (!isService) return;
  const std::string file = ExePath();
  const std::string params = "--remove " + QuoteArgument(ServiceName());
  AddLog("Mysql 卸载服务开始....", ltDefault);
  AddLog(Format(_("命令执行 %s %s"), {file, params}), ltDebug);
  long long result = env_.launch.RunAsAdmin(file, params, kSwHide);
  if (result != 0) {
    result = env_.launch.RunAsAdmin(file, params, kSwHide);
    AddLog("Mysql 重试卸载服务开始....", ltDefault);
  }
  if (result != 0) {
    AddLog(Format(_("有可能是一个错误，返回代码: %d - %s"),
                  {result, env_.launch.SystemErrorMessage(result)}),
           ltError);
  }
}

void tMySQL::Admin() { OpenAddress(AdminAddress()); }

}  // namespace control
