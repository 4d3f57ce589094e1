/*
 * Controls the distribution's mail server as a plain process with no service. The profile leaves
 * every service text and the start and stop entries empty. The constructor clears isService,
 * reports a missing executable and checks the seven ports. Start runs the quoted executable path
 * hidden, with one retry, and Admin shows the server's own window, found by its title.
 */
#include "core/corvane.h"

#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/text.h"
#include "core/translate.h"
#include "platform/fileio.h"

namespace control {

namespace {

const ModuleProfile kCorvane = {
    .name = "Corvane",
    .tag = "corvane",
    .service_ok = "",
    .service_missing = "",
    .check_line = "",
    .check_line_without_white = false,
    .not_installed = "",
    .path_ok = "",
    .path_ok_with_name = false,
    .other_services = "",
    .port_header = "检查默认端口...",
    .has_service = false,
    .own_service_port = "",
    .problem_line = "检测到的问题",
    .java_holders = false,
    .start = {},
    .stop = {},
    .stopping_status = "Stopping",
    .kill_line = "尝试停止",
    .count_rule = false,
    .running_word = "running",
    .stopped_word = "stopped",
    .status_type = ltDefault,
    .six_unexpected_lines = false,
    .autostart_type = ltDefault,
};

// A path inside a message id must not be read as placeholders.
std::string Literal(const std::string& s) {
  // Doubles each % so Format treats the path as text: "C:\100%\m.exe" becomes "C:\100%%\m.exe".
  std::string out;
  for (char c : s) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

}  // namespace

tCorvane::tCorvane(const ModuleEnv& env) : TModule(env, kCorvane) {
  // Set explicitly, since no service check runs for this module.
  isService = false;
  if (!FileExists(ExePath())) ReportMissingExecutable();
  CheckPorts();
}

std::string tCorvane::ExePath() const {
  return Process().root + "CorvaneMail\\" + Config().BinaryNames.Corvane;
}

std::vector<int> tCorvane::Ports() const {
  const auto& p = Config().ServicePorts;
  return {p.Corvane1, p.Corvane2, p.Corvane3, p.Corvane4, p.Corvane5, p.Corvane6, p.Corvane7};
}

std::string tCorvane::BinaryName() const { return Config().BinaryNames.Corvane; }

void tCorvane::Start() {
  GlobalStatus = "Starting";
  // Ports are checked again at each start, after GlobalStatus is set.
  CheckPorts();
  const std::string exe = ExePath();
  // A missing executable ends Start after the error line, and nothing is launched.
  if (!FileExists(exe)) {
    AddLog(Format(_(Literal(exe) + "路径不存在! %s 应用无法启动"), {ModuleName}), ltError);
    return;
  }
  AddLog(Format(_("尝试启动 %s 功能..."), {ModuleName}), ltDefault);
  AddLog(Format(_("命令执行 \"%s\""), {exe}), ltDebug);
  // The quoted path alone is the command line, so a path with spaces stays one program name.
  const std::string command = QuoteArgument(exe);
  long long result = env_.launch.RunProcess(command, kSwHide, false);
  // One retry with the same command; only the second result is reported.
  if (result != 0) result = env_.launch.RunProcess(command, kSwHide, false);
  if (result != 0) {
    AddLog(Format(_("有可能是一个错误，返回代码: %d - %s"),
                  {result, env_.launch.SystemErrorMessage(result)}),
           ltError);
  } else {
    AddLog(Format(_("返回代码: %d"), {result}), ltDebug);
  }
}

void tCorvane::Admin() { env_.launch.ShowWindowTitled(kCorvaneWindowTitle, kSwShow); }

}  // namespace control
