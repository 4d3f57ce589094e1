/*
 * Drives the panel's main window. FormCreate derives the root, the log file name and the window
 * bounds, logs system facts and checks administrator rights. It then makes each enabled module
 * through its binding and starts the timers. Every click that runs module code holds a
 * CommandScope, which counts running commands. Quit and FormDestroy defer ending the application
 * and freeing the modules while that count is above zero, and CommandsDone carries both out when
 * the last scope closes.
 */
#include "panel/main_form.h"

#include <filesystem>
#include <system_error>

#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/netstat.h"
#include "core/processes.h"
#include "core/text.h"
#include "core/translate.h"
#include "panel/distribution.h"
#include "panel/log_file.h"
#include "panel/message_ids.h"
#include "platform/messagebox.h"

namespace control {

namespace {

// What the service button of a row asks and reports (the mail server's row
// has no service command).
struct ServiceTexts {
  const char* install_question;
  const char* unchanged;
  bool unchanged_after_name;  // the module name comes first
};

// Null for kCorvane, which makes ServiceClick return at once.
const ServiceTexts* ServiceTextsFor(ModuleId id) {
  static const ServiceTexts kApache{N_("请确认安装 %s 服务!"), N_("服务没有安装或者卸载成功!"),
                                    true};
  static const ServiceTexts kOther{N_("请确认安装 %s 服务?"), N_("服务没有安装或者卸载成功!"),
                                   false};
  static const ServiceTexts kTomcat{N_("请确认安装 %s 服务?"), N_("服务无法（UN）安装！"), false};
  switch (id) {
    case ModuleId::kApache:
      return &kApache;
    case ModuleId::kMySQL:
    case ModuleId::kFileZilla:
      return &kOther;
    case ModuleId::kTomcat:
      return &kTomcat;
    case ModuleId::kCorvane:
      break;
  }
  return nullptr;
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  // The path's bytes are taken as UTF-8, and the error_code overload turns any failure into false
  // instead of an exception.
  return std::filesystem::is_directory(
      std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
}

}  // namespace

// Counts running commands while in scope. Closing the outermost scope runs CommandsDone, so
// deferred freeing and ending wait for every nested command.
class TfMain::CommandScope {
 public:
  explicit CommandScope(TfMain& form) : form_(form) { ++form_.commands_running_; }
  ~CommandScope() {
    if (--form_.commands_running_ == 0) form_.CommandsDone();
  }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;

 private:
  TfMain& form_;
};

TfMain::TfMain(const PanelEnv& env) : env_(env) {}

Bounds ScreenFromWorkspace(const Bounds& workspace, int work_offset_x, int work_offset_y) {
  return {workspace.left + work_offset_x, workspace.top + work_offset_y, workspace.width,
          workspace.height};
}

TfMain::~TfMain() { FreeModules(); }

void TfMain::AddLog(const std::string& text, tLogType type) { control::AddLog("main", text, type); }

bool TfMain::FormCreate(const SystemFacts& facts) {
  facts_ = facts;
  tConfig& cfg = Config();
  ProcessValues& pv = Process();
  if (cfg.Minimized) env_.view.HideMinimized();

  pv.root = RootFromExePath(facts.exe_path);
  pv.version_text += " " + cfg.Edition;
  const std::size_t slash = facts.exe_path.find_last_of("\\/");
  // For "c:\x\panel.exe" the log file is "c:\x\panel.log".
  const std::string exe_name =
      slash == std::string::npos ? facts.exe_path : facts.exe_path.substr(slash + 1);
  log_file_ = pv.root + LogFileNameFor(exe_name);

  env_.view.SetLogFont(cfg.LogSettings.Font, cfg.LogSettings.FontSize);
  AddLog(_("Ostrels 控制面板开始工作!"), ltDefault);

  const Bounds now = env_.view.GetBounds();
  // Left and top always come from the settings; a stored -1 for width or height keeps the current
  // size.
  env_.view.SetBounds({cfg.WindowSettings.Left, cfg.WindowSettings.Top,
                       cfg.WindowSettings.Width != -1 ? cfg.WindowSettings.Width : now.width,
                       cfg.WindowSettings.Height != -1 ? cfg.WindowSettings.Height : now.height});
  WindowsShutdownInProgress = false;

  AddLog(Format(_("操作系统版本号: %s %s %s"), {facts.product_name, facts.service_pack,
                                                std::string(facts.is_64bit ? "64-bit" : "32-bit")}),
         ltDefault);
  if (facts.major < 5 || (facts.major == 5 && facts.minor == 0)) {
    AddLog(_("WARNING: 您的操作系统是太旧了，Ostrels不支持服务"), ltError);
  }

  AddLog("Ostrels 版本号: " + ReadDistributionVersion(pv.root + "readme_en.txt"), ltDefault);
  AddLog("Ostrels 控制面板版本号: " + pv.version_text +
             Format(" [ 编译: %s ]", {std::string(kBuildDate)}),
         ltDefault);
  env_.view.SetCaption("Ostrels 中文控制面板");
  env_.view.SetHeader("Ostrels 控制面板 v" + pv.version_text);

  if (env_.launch.IsAdmin()) {
    AddLog(_("正在使用管理员权限运行 - 正常"), ltDefault);
  } else {
    // Accepting quits and makes FormCreate return false. Declining carries on with every service
    // button disabled.
    if (env_.view.AskAdminQuit(_("本软件需要管理员权限运行, 现在返回!"))) {
      Quit();
      return false;
    }
    for (ModuleId id : kModuleIds) env_.view.DisableServiceButton(id);
  }

  AddLog(Format(_("Ostrels 安装目录: \"%s\""), {pv.root}), ltDefault);
  // The warning repeats once per hit, zero to two times.
  for (int i = SpecialCharacterHits(pv.root); i > 0; --i) {
    AddLog(_("WARNING: 你的安装目录中包含特殊字符。这可能会破坏程序或者脚本"), ltInfo);
  }
  // Root ends at the exe's last separator. This adds a backslash when that separator was a slash
  // or root is empty, because module paths are joined by plain concatenation.
  if (pv.root.empty() || pv.root.back() != '\\') pv.root += '\\';

  // Refreshed before the modules are made, so their constructors see current connection and
  // process tables.
  env_.netstat.UpdateTable();
  env_.processes.UpdateList();

  AddLog(_("ostrels 检查软件运行条件"), ltDefault);
  if (!cfg.EnableChecks.Runtimes) AddLog(_("VC++ 检查被禁用"), ltError);

  AddLog(_("初始化模块:"), ltDefault);
  for (ModuleId id : kModuleIds) {
    const ModuleBinding* binding = FindBinding(id);
    // A module needs both its setting and a binding. An enabled module without a binding loses its
    // row silently, with no disabled line.
    if (ModuleEnabled(cfg, id) && binding) {
      modules_[Index(id)] = binding->make(
          {env_.processes, env_.netstat, env_.services, env_.launch, env_.view.Row(id)});
      continue;
    }
    if (!ModuleEnabled(cfg, id))
      AddLog(Format(_("%s 模块 已经禁用"), {ModuleDisplayName(cfg, id)}), ltInfo);
    env_.view.DisableRow(id);
  }
  // Auto-start is marked in a second pass, after every module exists.
  for (ModuleId id : kModuleIds) {
    tBaseModule* m = Module(id);
    if (!m || !ModuleAutoStart(cfg, id)) continue;
    m->AutoStart = true;
    AddLog(Format(_("启用自动启动模块 \"%s\""), {ModuleDisplayName(cfg, id)}), ltDefault);
  }
  env_.view.EnableStatusTimer(true);
  env_.view.EnableNetworkTimer(true);
  return true;
}

void TfMain::UpdateStatusAll() {
  CommandScope scope(*this);  // an auto-start waits like a click
  // Processes are listed once per tick, then every existing module updates from that list.
  env_.processes.UpdateList();
  for (ModuleId id : kModuleIds) {
    if (tBaseModule* m = Module(id)) m->UpdateStatus();
  }
}

void TfMain::UpdateNetworking() {
  AddLog(_("更新网络表..."), ltDebugDetails);
  env_.netstat.UpdateTable();
}

void TfMain::Quit() {
  // The flag is set and messages are pumped before the check, so a waiting command can see the
  // flag. While commands are running, ending waits for CommandsDone.
  Process().quitting = true;
  env_.view.ProcessMessages();
  if (commands_running_ > 0) {
    end_pending_ = true;  // the waiting command sees the flag and returns first
    return;
  }
  env_.view.EndApplication();
}

void TfMain::CommandsAbandoned() {
  // Resets the count outright and runs the deferred work at once.
  if (commands_running_ == 0) return;
  commands_running_ = 0;
  CommandsDone();
}

void TfMain::CommandsDone() {
  if (free_pending_) {
    free_pending_ = false;
    FreeModules();
  }
  if (end_pending_) {
    end_pending_ = false;
    env_.view.EndApplication();
  }
}

void TfMain::QueryEndSession() {
  WindowsShutdownInProgress = true;
  Quit();
}

void TfMain::FreeModules() {
  for (auto& m : modules_) m.reset();
}

bool TfMain::FormDestroy() {
  // Repeat calls return true without saving again.
  if (destroyed_) return true;
  destroyed_ = true;
  AddLog(_("Ostrels 模块"), ltDefault);
  // Modules in use by a running command are freed later by CommandsDone.
  if (commands_running_ > 0)
    free_pending_ = true;
  else
    FreeModules();
  AddLog(_("Ostrels 管理中心"), ltDefault);
  const Bounds b = env_.view.GetBounds();
  tConfig& cfg = Config();
  cfg.WindowSettings.Left = b.left;
  cfg.WindowSettings.Top = b.top;
  cfg.WindowSettings.Width = b.width;
  cfg.WindowSettings.Height = b.height;
  SaveSettings(cfg, Process().settings_path, env_.box);
  // True when there is no log file name; otherwise the result of appending the log view.
  if (log_file_.empty()) return true;
  return AppendLogFile(log_file_, env_.view.LogLines(), facts_.to_ansi);
}

void TfMain::ServiceClick(ModuleId id) {
  tBaseModule* m = Module(id);
  const ServiceTexts* texts = ServiceTextsFor(id);
  const ModuleBinding* binding = FindBinding(id);
  // Needs a module, service texts, a binding and its service check; kCorvane's row stops here.
  if (!m || !texts || !binding || !binding->check_is_service) return;
  CommandScope scope(*this);
  const bool was_service = m->isService;
  if (m->isRunning) {
    m->AddLog(_("服务无法卸载, 该服务正在运行中.."), ltError);
    return;
  }
  const std::string question = was_service ? Format(_("请确认卸载 %s 服务?"), {m->ModuleName})
                                           : Format(_(texts->install_question), {m->ModuleName});
  if (!env_.view.Confirm(question)) return;
  // The status timer is off during install or removal, so no status update runs in between.
  env_.view.EnableStatusTimer(false);
  if (was_service)
    m->ServiceUnInstall();
  else
    m->ServiceInstall();
  env_.view.EnableStatusTimer(true);
  // The service state is read again and compared with the state before the command to judge
  // success.
  binding->check_is_service(*m);
  if (m->isService == was_service) {
    // Only Apache's text starts with the module name, which is joined without a space.
    m->AddLog((texts->unchanged_after_name ? m->ModuleName : std::string()) + _(texts->unchanged),
              ltError);
    // Major version 5 gets an extra hint about a security setting.
    if (facts_.major == 5) {
      m->AddLog(
          _("一个可能的故障原因：在Windows安全设置! 必须取消: \"保护我的计算机和数据不受未授权程序的活动\"复选框"),
          ltError);
    }
  } else {
    // The id here includes the module name, so it translates only if the catalogue has that exact
    // text.
    m->AddLog(_(m->ModuleName + " 服务安装 Or 卸载成功!"), ltInfo);
  }
}

void TfMain::StartStop(ModuleId id, bool tray) {
  tBaseModule* m = Module(id);
  if (!m) return;
  CommandScope scope(*this);
  // Tomcat clicked from the tray leaves its tray control enabled. Every other call disables the
  // clicked control during Start or Stop and enables it again afterwards.
  const bool toggles = !(tray && id == ModuleId::kTomcat);
  if (toggles) tray ? env_.view.EnableTrayControl(id, false) : env_.view.EnableAction(id, false);
  if (m->isRunning)
    m->Stop();
  else
    m->Start();
  if (toggles) tray ? env_.view.EnableTrayControl(id, true) : env_.view.EnableAction(id, true);
}

void TfMain::ActionClick(ModuleId id) { StartStop(id, false); }

void TfMain::TrayControlClick(ModuleId id) { StartStop(id, true); }

void TfMain::AdminClick(ModuleId id) {
  CommandScope scope(*this);
  if (tBaseModule* m = Module(id)) m->Admin();
}

void TfMain::ConfigClick(ModuleId id) {
  if (!Module(id)) return;
  env_.view.ShowPopup(ConfigMenu(id, Config()));
}

void TfMain::LogsClick(ModuleId id) {
  if (!Module(id)) return;
  bool folder_exists = true;
  // Only FileZilla's log folder is checked. When it is missing, the warning shows and the menu
  // still opens, told that the folder is absent.
  if (id == ModuleId::kFileZilla) {
    folder_exists = DirectoryExists(Process().root + kFileZillaLogFolder);
    if (!folder_exists) env_.view.Warn(_("暂时没有logs文件"), _("提醒"));
  }
  env_.view.ShowPopup(LogsMenu(id, Config(), folder_exists));
}

void TfMain::GeneralClick(const MenuEntry& entry) {
  // Separators and entries with submenus do nothing; the hint is a path relative to root.
  if (entry.IsSeparator() || !entry.children.empty()) return;
  const std::string full = Process().root + entry.hint;
  if (entry.tag == kOpenInEditor) {
    const std::string& editor = Config().EditorApp;
    const std::string param = QuoteArgument(full);
    AddLog(Format(_("Executing %s %s"), {editor, param}), ltDebug);
    ReportOpenFailure(editor, env_.launch.ShellOpen(editor, param, "", kSwShow));
  } else {
    const int result = env_.launch.ShellOpen(full, "", "", kSwShow);
    AddLog(Format(_("Executing \"%s\""), {full}), ltDefault);
    ReportOpenFailure(full, result);
  }
}

void TfMain::ReportOpenFailure(const std::string& what, int shell_result) {
  // Results above kShellOpenFailureLimit count as success. Others are logged with the system's
  // message for that code.
  if (shell_result > kShellOpenFailureLimit) return;
  AddLog(Format(_("无法启动 %s: %d - %s"), {what, static_cast<long long>(shell_result),
                                            env_.launch.SystemErrorMessage(shell_result)}),
         ltError);
}

void TfMain::LogException(const std::string& message, const std::vector<std::string>& frames) {
  control::AddLog("EXCEPTION", message, ltError);
  for (const std::string& f : frames) control::AddLog("EXCEPTION", f, ltError);
}

}  // namespace control
