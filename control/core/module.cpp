/*
 * Implements the behaviour shared by the panel's server modules, steered by a ModuleProfile of log
 * texts and step rules plus virtual hooks for paths, names and ports. CheckIsService and
 * CheckPorts report configuration problems and port conflicts to the log and the status colour.
 * Start and Stop use "net" for enabled services and the hooks otherwise. UpdateStatus is polled
 * against the shared process list: it rebuilds PIDList, refreshes captions only on change, detects
 * running-state transitions and fires a pending auto start.
 */
#include "core/module.h"

#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/module_view.h"
#include "core/netstat.h"
#include "core/processes.h"
#include "core/services.h"
#include "core/text.h"
#include "core/translate.h"

namespace control {

namespace {
// Passes ints and PIDs to Format as long long, the same type the result codes already have.
long long N(long long v) { return v; }
}  // namespace

TModule::TModule(const ModuleEnv& env, const ModuleProfile& profile)
    : tBaseModule(env, profile.tag), profile_(profile) {
  ModuleName = profile.name;
  GlobalStatus = "Starting";
}

void TModule::ReportMissingExecutable() {
  env_.view.SetStatusColour(StatusColour::kYellow);
  AddLog(Format(_("严重问题：找不到 %s 已经禁用 %s 按键"), {ModuleName, ModuleName}), ltError);
  AddLog(_("请在您的 Ostrels 根目录运行本程序!"), ltError);
  env_.view.EnableAdmin(false);
  env_.view.EnableService(false);
  env_.view.EnableStartStop(false);
}

void TModule::CheckIsService() {
  const ModuleProfile& p = profile_;
  const std::string name = ServiceName();
  tBaseModule::CheckIsService(name);
  std::string status, configured;
  if (isService) {
    status = _(p.service_ok);
    // The configured path is read only for an installed service; otherwise it stays empty and the
    // check ends with the not-installed line.
    configured = env_.services.GetServiceConfigPath(name);
  } else {
    status = _(p.service_missing);
  }
  AddLog(
      Format(_(p.check_line), {p.check_line_without_white ? RemoveWhiteSpace(name) : name, status}),
      ltDebug);
  if (configured.empty()) {
    AddLog(_(p.not_installed), ltDebug);
    return;
  }
  // The service's configured command must contain this module's executable path; any other path is
  // reported as wrong.
  if (ContainsText(configured, ExePath())) {
    AddLog(p.path_ok_with_name ? Format(_(p.path_ok), {ModuleName, configured})
                               : Format(_(p.path_ok), {configured}),
           ltDebug);
    return;
  }
  env_.view.SetStatusColour(StatusColour::kYellow);
  AddLog(Format(_("%s 错误的路径配置"), {ModuleName}), ltError);
  AddLog(Format(_("请在 Ostrels %s 或者 控制面板 设置中修改"), {ModuleName}), ltError);
  AddLog(_(p.other_services), ltError);
  AddLog(Format(_("错误的路径: %s"), {configured}), ltError);
  AddLog(ServicePathHint(), ltError);
}

void TModule::CheckPorts() {
  const ModuleProfile& p = profile_;
  const std::string own_service_path =
      p.has_service ? env_.services.GetServiceConfigPath(ServiceName()) : "";
  if (!Config().EnableChecks.CheckDefaultPorts) return;
  AddLog(_(p.port_header), ltDebug);
  const std::string exe = ExePath();
  for (int port : Ports()) {
    // Negative ports are skipped, and a pid of 0 or less means no holder was found.
    if (port < 0) continue;
    const long long pid = env_.netstat.isPortInUsePID(static_cast<std::uint32_t>(port));
    if (pid <= 0) continue;
    const auto upid = static_cast<std::uint32_t>(pid);
    const std::string holder_name = env_.processes.GetProcessName(upid);
    AddLog(Format(_("端口检测无法完成: %s"), {holder_name}), ltDebug);
    AddLog(Format(_("检查应用: %s"), {exe}), ltDebug);
    if (p.has_service && isService) AddLog(Format(_("检查服务: %s"), {own_service_path}), ltDebug);
    const std::string process_path = env_.processes.GetProcessPath(upid);
    const std::string pid_service_path = env_.services.GetServicePathForPID(upid);
    AddLog(Format(_("进程路径: %s"), {process_path}), ltDebug);
    AddLog(Format(_("进程服务路径: %s"), {pid_service_path}), ltDebug);
    // Holders are tested in order: Java (only if the profile allows it), this module's executable,
    // then this module's service. Only a holder matching none of these is a conflict.
    if (p.java_holders &&
        (ContainsText(holder_name, "java.exe") || ContainsText(holder_name, "javaw.exe"))) {
      AddLog(Format(_("Java 已经运行在端口 %d!"), {N(port)}), ltInfo);
      AddLog(Format(_("是否 %s 已经运行?"), {ModuleName}), ltInfo);
      continue;
    }
    if (ContainsText(process_path, exe)) {
      AddLog(Format(_("Ostrels %s 正在运行中 端口 %d"), {ModuleName, N(port)}), ltInfo);
      continue;
    }
    // Own service: the holder's service path must lie within this module's configured service path
    // and contain its executable.
    if (p.has_service && !pid_service_path.empty() &&
        ContainsText(own_service_path, pid_service_path) && isService &&
        ContainsText(pid_service_path, exe)) {
      AddLog(Format(_(p.own_service_port), {ModuleName, N(port)}), ltInfo);
      continue;
    }
    env_.view.SetStatusColour(StatusColour::kYellow);
    // When the PID belongs to a service, the service path names the holder; otherwise the process
    // path does.
    const std::string holder = pid_service_path.empty() ? process_path : pid_service_path;
    if (p.problem_line) AddLog(_(p.problem_line), ltError);
    AddLog(Format(_("端口 %d 被进程 \"%s\" PID %d 占用"), {N(port), holder, pid}), ltError);
    AddLog(Format(_("%s 不会启动，没有配置端口信息!"), {ModuleName}), ltError);
    AddLog(_("你需要卸载/禁用/重新启动软件"), ltError);
    AddLog(Format(_("或重新配置 %s 或者通过控制面板来使用不同的端口"), {ModuleName}), ltError);
  }
}

void TModule::RunNet(const NetSteps& steps, const char* verb) {
  AddLog(Format(_(steps.attempt), {ModuleName}), ltDefault);
  // QuoteArgument always quotes, e.g. start "Svc Name", so net receives the name as one argument.
  const std::string params = std::string(verb) + " " + QuoteArgument(ServiceName());
  AddLog(Format(_("命令执行 \"%s\""), {"net " + params}), ltDebug);
  long long result = env_.launch.RunAsAdmin("net", params, kSwHide);
  bool retried = false;
  // A failed first try is repeated once when the profile allows it, and the second result replaces
  // the first.
  if (result != 0 && steps.retry != NetSteps::Retry::kNone) {
    result = env_.launch.RunAsAdmin("net", params, kSwHide);
    retried = true;
    if (steps.retry == NetSteps::Retry::kLogged)
      AddLog(Format(_(steps.retry_line), {ModuleName}), steps.retry_type);
  }
  // accept_1077 lets the result 1077 pass as success.
  if (result != 0 && !(steps.accept_1077 && result == 1077)) {
    AddLog(Format(_(steps.error), {result, env_.launch.SystemErrorMessage(result)}), ltError);
    return;
  }
  switch (steps.success) {
    case NetSteps::Success::kFirstAttemptReturnCode:
      // This success kind logs the code only when no retry was needed.
      if (retried) break;
      [[fallthrough]];
    case NetSteps::Success::kReturnCode:
      AddLog(Format(_("返回代码: %d"), {result}), ltDebug);
      break;
    case NetSteps::Success::kStarted:
      // Ports() must not be empty here; only the first port is reported.
      AddLog(Format(_("%s 启动成功, 端口: %d 运行正常"), {ModuleName, N(Ports().front())}),
             ltDefault);
      break;
    case NetSteps::Success::kStopped:
      AddLog(Format(_("%s 停止成功"), {ModuleName}), ltDefault);
      break;
  }
}

void TModule::Start() {
  GlobalStatus = "Starting";
  // Ports are checked on every start, so conflicts appear in the log before the start attempt.
  CheckPorts();
  if (isService && ServicesEnabled())
    RunNet(profile_.start, "start");
  else
    StartWithoutService();
}

void TModule::Stop() {
  // A status other than "Starting" keeps UpdateStatus from reporting the coming stop as
  // unexpected.
  GlobalStatus = profile_.stopping_status;
  if (isService && ServicesEnabled())
    RunNet(profile_.stop, "stop");
  else
    StopWithoutService();
}

void TModule::StartWithoutService() {
  AddLog(Format(_("请先安装 %s 服务"), {ModuleName}), ltError);
}

void TModule::StopWithoutService() { StopByForce(); }

void TModule::StopByForce() {
  // PIDList comes from the last UpdateStatus; an empty list means there is nothing to kill.
  if (PIDList.empty()) {
    AddLog(_("没有找到的进程PID!"), ltDefault);
    return;
  }
  for (std::uint32_t pid : PIDList) {
    // Every PID is tried even after a failure, and each failure is logged with its PID.
    AddLog(_(profile_.kill_line) + " " + ModuleName + " " + Format("(PID: %d)", {N(pid)}),
           ltDefault);
    if (!env_.launch.KillProcess(pid)) {
      AddLog(Format(_("检查您是否有适当终止的权限, 需要强行终止进程 PID %d"), {N(pid)}), ltError);
    }
  }
}

void TModule::OpenAddress(const std::string& address) {
  const std::string& browser = Config().BrowserApp;
  // A configured browser receives the address as its parameter; otherwise the shell opens the
  // address with its default handler.
  if (!browser.empty()) {
    env_.launch.ShellOpen(browser, address);
    AddLog(Format(_("命令执行 \"%s\" \"%s\""), {browser, address}), ltDebug);
  } else {
    env_.launch.ShellOpen(address);
    AddLog(Format(_("命令执行 \"%s\""), {address}), ltDebug);
  }
}

bool TModule::IsOwnProcess(const ProcessEntry& e) {
  // The process name must start with the binary name, ignoring ASCII case: "server.exe" matches
  // binary "server".
  if (LowerAscii(e.name).rfind(LowerAscii(BinaryName()), 0) != 0) return false;
  // An installed service is matched by its service path, other processes by their image path;
  // either must contain the distribution root, so copies elsewhere are ignored.
  const std::string path = profile_.has_service && isService
                               ? env_.services.GetServicePathForPID(e.pid)
                               : env_.processes.GetProcessPath(e.pid);
  return ContainsText(path, Process().root);
}

void TModule::ReportUnexpectedStop() {
  if (!profile_.six_unexpected_lines) {
    AddLog(Format(_("%s 已经被意外关闭."), {ModuleName}), ltError);
    return;
  }
  env_.view.SetStatusColour(StatusColour::kYellow);
  AddLog(Format(_("Error: %s 意外关闭."), {ModuleName}), ltError);
  AddLog(_("这可能是由于系统端口占用,请通过网络状态检查"), ltError);
  AddLog(_("不正常的使用,崩溃,或者强行关机."), ltError);
  AddLog(_("请按\"Logs\"按钮，查看检查错误日志"), ltError);
  AddLog(_("* 更多的分析数据, 可以通过Windows事件查看器获得"), ltError);
  AddLog(_("如果仍然无法解决, 请联系技术支持."), ltError);
}

void TModule::UpdateStatus() {
  const ModuleProfile& p = profile_;
  // Rebuilt from scratch on every poll.
  isRunning = false;
  PIDList.clear();
  for (const ProcessEntry& e : env_.processes.ProcessList2) {
    if (IsOwnProcess(e)) {
      PIDList.push_back(e.pid);
      isRunning = true;
    }
  }

  std::string pids;
  for (std::size_t i = 0; i < PIDList.size(); ++i) {
    // PIDs are joined with '\r' for a multi-line caption, e.g. "12\r34", and the caption is set
    // only when this text changes.
    if (i) pids += '\r';
    pids += std::to_string(PIDList[i]);
  }
  if (pids != OldPIDs) {
    env_.view.SetPIDCaption(pids);
    OldPIDs = pids;
  }

  std::string ports;
  for (std::uint32_t pid : PIDList) {
    std::string held = env_.netstat.GetPorts4PID(pid);
    // Each PID's ports overwrite the previous ones, so the last PID holding any port decides the
    // caption.
    if (!held.empty()) ports = FormatPortList(held);
  }
  if (ports != OldPorts) {
    env_.view.SetPortCaption(ports);
    OldPorts = ports;
  }

  const std::uint8_t running = isRunning ? 1 : 0;
  const int count = static_cast<int>(PIDList.size());
  // Under count_rule, a change in PID count also refreshes the display even when the running state
  // is the same.
  if (oldIsRunningByte != running || (p.count_rule && count != OldPIDCount)) {
    // A previous value of 2 never equals 0 or 1, so that poll updates the display without logging
    // a change.
    if (oldIsRunningByte != 2 && oldIsRunningByte != running) {
      // A stop seen while GlobalStatus is still "Starting" is reported as unexpected.
      const bool unexpected = !isRunning && GlobalStatus == "Starting";
      AddLog(_("检测到状态变化:") + " " + _(isRunning ? p.running_word : p.stopped_word),
             p.status_type);
      if (unexpected) ReportUnexpectedStop();
    }
    oldIsRunningByte = running;
    if (!isRunning) {
      env_.view.SetStatusColour(StatusColour::kButtonFace);
      env_.view.SetStartStopCaption(_("Start"));
      env_.view.EnableAdmin(false);
      env_.view.SetTrayImage(kTrayStopped);
      env_.view.SetTrayControlCaption(_("Start"));
    } else if (!p.count_rule || count == 2 || (count == 1 && isService)) {
      env_.view.SetStatusColour(StatusColour::kLightGreen);
      env_.view.SetStartStopCaption(_("Stop"));
      env_.view.EnableAdmin(true);
      env_.view.SetTrayImage(kTrayRunning);
      env_.view.SetTrayControlCaption(_("Stop"));
    } else {
      env_.view.SetStatusColour(StatusColour::kYellow);
      env_.view.SetStartStopCaption(_("Stop"));
      env_.view.EnableAdmin(true);
    }
  }
  // Updated on every poll, not only when the display changes.
  OldPIDCount = count;

  if (AutoStart) {
    // Cleared first so the auto start is attempted once; if the module already runs, that is only
    // logged.
    AutoStart = false;
    if (isRunning) {
      AddLog(Format(_("自动启动中止：%s 服务已经在运行中"), {ModuleName}), ltInfo);
    } else {
      AddLog(_("自动启动：开始进行..."), p.autostart_type);
      Start();
    }
  }
}

}  // namespace control
