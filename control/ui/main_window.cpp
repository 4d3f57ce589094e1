/*
 * Runs the panel's main window and turns Win32 messages into calls on the TfMain form_. Each
 * message passes through Guarded and then Handle; commands go to OnCommand, which decodes the
 * control ID and forwards it to form_. The IPanelView methods go the other way and let form_ drive
 * controls, menus, timers and dialogs. DispatchOne and PumpPending are the shared dispatch path
 * for the main loop and for nested waits, and they resume at a recovery point after a fault.
 * rows_, general_items_ and status_brushes_ are shared between creation, painting and command
 * handling.
 */
#include "ui/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <stdexcept>

#include "common/text_encoding.h"
#include "core/config.h"
#include "core/file_layer.h"
#include "core/launch_helpers.h"
#include "core/translate.h"
#include "ui/control_ids.h"
#include "ui/fault_log.h"
#include "ui/window_proc.h"
#include "window_logic/button_actions.h"

namespace control::ui {

namespace {

// These are client-area sizes; Create converts them to outer window size with AdjustWindowRectEx.
constexpr int kClientWidth = 725;
constexpr int kClientHeight = 486;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

constexpr UINT kEndMessage = WM_APP + kEndOffset;
constexpr UINT kFaultTestMessage = WM_APP + kFaultTestOffset;
constexpr COLORREF kHeadingGrey = RGB(128, 128, 128);

std::wstring W(const std::string& s) { return common::Utf8ToWide(s); }

// Returns an empty string when formatting fails, so the log line then has no time.
std::string LocalTime() {
  wchar_t buf[64] = {};
  if (!GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, buf, 64)) return "";
  return common::WideToUtf8(buf);
}

// The administrator question: a question icon, the text and a single Yes
// button. Unlike a message box with one button, it tells Yes (IDYES) from
// Esc or the close button (IDCANCEL).
class AdminQuestion : public PixelDialog {
 public:
  // The client area is 380 x 104; the class name and the fault callback go to PixelDialog.
  AdminQuestion(std::string caption, std::string text, FaultCallback on_fault)
      : PixelDialog(kAdminQuestionClass, 380, 104, std::move(on_fault)),
        caption_(std::move(caption)),
        text_(std::move(text)) {}

 protected:
  std::string Caption() const override { return caption_; }
  void OnInit() override {
    HWND icon = Add(L"STATIC", "", SS_ICON, 16, 16, 32, 32, kAdminQuestionIcon);
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_QUESTION)), 0);
    Add(L"STATIC", text_, SS_LEFT, 64, 18, 300, 40, kAdminQuestionText);
    Add(L"BUTTON", _("是"), BS_DEFPUSHBUTTON | WS_TABSTOP, 145, 66, 90, 26, IDYES);
  }
  // Close passes the ID on as RunModal's result, so Esc or the close button (IDCANCEL) is told
  // apart from Yes.
  void OnCommand(int id, int, HWND) override {
    if (id == IDYES || id == IDCANCEL) Close(id);
  }

 private:
  std::string caption_, text_;
};

}  // namespace

void DispatchOne(MSG& msg) {
  // A message that IsModelessMessage takes is not translated or dispatched again.
  if (PixelDialog::IsModelessMessage(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

// Each pass re-marks the recovery point, so a fault inside DispatchOne resumes here and is
// reported through on_fault. The pump returns as soon as the queue is empty.
void PumpPending(
    const std::function<void(const std::string&, const std::vector<std::string>&)>& on_fault) {
  RecoveryPoint point;
  for (;;) {
    OSTREL_MARK_RECOVERY(point);
    SetDispatching(false);
    if (auto fault = TakeFault()) on_fault(fault->message, fault->frames);
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    if (msg.message == WM_QUIT) {
      // Reposting WM_QUIT lets the outer GetMessageW loop see it and end with the same exit code.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    SetDispatching(true);
    DispatchOne(msg);
  }
}

// Members are built in declaration order, so settings_store_, service_settings_ and log_options_
// exist before config_dialog_ takes references to them. Every dialog reports faults through
// LogFault, which passes them to form_.
MainWindow::MainWindow(const PanelServices& s)
    : services_(s),
      form_({s.processes, s.netstat, s.services, s.launch, *this, s.box}),
      netstat_window_(s.netstat, s.processes,
                      [this](const std::string& message, const std::vector<std::string>& frames) {
                        LogFault(message, frames);
                      }),
      settings_store_(s.box),
      service_settings_(settings_store_,
                        [this](const std::string& message, const std::vector<std::string>& frames) {
                          LogFault(message, frames);
                        }),
      log_options_(
          settings_store_, [this](const std::string& name, int size) { SetLogFont(name, size); },
          [this](const std::string& message, const std::vector<std::string>& frames) {
            LogFault(message, frames);
          }),
      config_dialog_(
          settings_store_, service_settings_, log_options_, [this] { return Origin(); },
          [this](const std::string& message, const std::vector<std::string>& frames) {
            LogFault(message, frames);
          }),
      help_dialog_(s.launch,
                   [this](const std::string& message, const std::vector<std::string>& frames) {
                     LogFault(message, frames);
                   }) {}

// A new file store is made on each save, from the settings path of this run.
bool MainWindow::PanelSettingsStore::Save(const tConfig& cfg) {
  return SettingsFileStore(Process().settings_path, box_).Save(cfg);
}

// Screen coordinates of the window's top-left corner; {0, 0} when GetWindowRect fails, because r
// starts zeroed.
POINT MainWindow::Origin() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return {r.left, r.top};
}

MainWindow::~MainWindow() {
  // Detaching the log sink first means no further log line is written into a window that is being
  // destroyed.
  SetLogSink(nullptr);
  if (hwnd_) DestroyWindow(hwnd_);
  for (HMENU m : {systray_, log_menu_, general_}) {
    if (m) DestroyMenu(m);
  }
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(header_font_),
                    static_cast<HGDIOBJ>(heading_font_), static_cast<HGDIOBJ>(face_brush_)}) {
    if (o) DeleteObject(o);
  }
  for (HBRUSH b : status_brushes_) {
    if (b) DeleteObject(b);
  }
}

// The lpParam this is what the registered window procedure binds to. A dialog that cannot be
// created only disables its button. An exception from FormCreate is logged and leaves go_on true,
// so the window is still shown. start_hidden_ can only have been set by HideMinimized during
// FormCreate.
bool MainWindow::Create(const SystemFacts& facts) {
  RegisterObjectClass<MainWindow>(kMainWindowClass, glyphs_.AppIcon());
  RECT r{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&r, kStyle, FALSE, 0);
  hwnd_ = CreateWindowExW(0, kMainWindowClass, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                          GetModuleHandleW(nullptr), this);
  if (!hwnd_) return false;
  SetLogSink(this);
  CreateControls();
  CreateMenus();
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  AddTrayIcon();
  if (!netstat_window_.Create(hwnd_)) EnableWindow(GetDlgItem(hwnd_, kNetstatButton), FALSE);
  if (!config_dialog_.CreateModeless(hwnd_)) EnableWindow(GetDlgItem(hwnd_, kConfigButton), FALSE);
  if (!help_dialog_.CreateModeless(hwnd_)) EnableWindow(GetDlgItem(hwnd_, kHelpButton), FALSE);
  bool go_on = true;
  try {
    go_on = form_.FormCreate(facts);
  } catch (const std::exception& e) {
    LogFault(e.what(), ThrowFrames());
  }
  if (go_on && !start_hidden_) {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
  }
  return go_on;
}

IModuleView& MainWindow::Row(ModuleId id) { return *rows_[Index(id)]; }

void MainWindow::HideMinimized() { start_hidden_ = true; }

void MainWindow::SetLogFont(const std::string& name, int size) { log_.SetFont(name, size); }

// When both left and top are -1, the window is centred using integer division. For example, a 741
// x 525 window on a 1920 x 1080 screen goes to (589, 277).
void MainWindow::SetBounds(const Bounds& b) {
  int left = b.left, top = b.top;
  if (left == -1 && top == -1) {  // nothing stored yet: centred on the screen
    left = (GetSystemMetrics(SM_CXSCREEN) - b.width) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - b.height) / 2;
  }
  SetWindowPos(hwnd_, nullptr, left, top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A visible, non-minimized window reports its live rectangle. Otherwise the rectangle is the
// normal position, which is in workspace coordinates, and it is shifted by the work area's offset
// from the monitor. With a 40-pixel taskbar on the left, dx is 40.
Bounds MainWindow::GetBounds() {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(hwnd_, &wp);
  RECT r{};
  if (IsWindowVisible(hwnd_) && !IsIconic(hwnd_) && GetWindowRect(hwnd_, &r)) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  r = wp.rcNormalPosition;  // workspace coordinates
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  int dx = 0, dy = 0;
  if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTOPRIMARY), &mi)) {
    dx = mi.rcWork.left - mi.rcMonitor.left;
    dy = mi.rcWork.top - mi.rcMonitor.top;
  }
  return ScreenFromWorkspace({r.left, r.top, r.right - r.left, r.bottom - r.top}, dx, dy);
}

void MainWindow::SetCaption(const std::string& text) { SetWindowTextW(hwnd_, W(text).c_str()); }

void MainWindow::SetHeader(const std::string& text) { SetWindowTextW(header_, W(text).c_str()); }

// The question uses the main window's current caption; only Yes returns true.
bool MainWindow::AskAdminQuit(const std::string& text) {
  wchar_t caption[256] = {};
  GetWindowTextW(hwnd_, caption, 256);
  AdminQuestion question(
      common::WideToUtf8(caption), text,
      [this](const std::string& message, const std::vector<std::string>& frames) {
        LogFault(message, frames);
      });
  return question.RunModal(hwnd_, PixelDialog::kCentre, PixelDialog::kCentre) == IDYES;
}

bool MainWindow::Confirm(const std::string& text) {
  return MessageBoxW(hwnd_, W(text).c_str(), W(_("Confirm")).c_str(), MB_YESNO | MB_ICONQUESTION) ==
         IDYES;
}

void MainWindow::Warn(const std::string& text, const std::string& caption) {
  MessageBoxW(hwnd_, W(text).c_str(), W(caption).c_str(), MB_OK | MB_ICONWARNING);
}

void MainWindow::DisableRow(ModuleId id) {
  const RowControls& c = rows_[Index(id)]->Controls();
  for (HWND h : {c.action, c.admin, c.config, c.logs, c.service}) EnableWindow(h, FALSE);
  // The tray entry is greyed by its position in systray_, whereas EnableTrayControl works by
  // command ID in tray_sub.
  EnableMenuItem(systray_, static_cast<UINT>(c.tray_position), MF_BYPOSITION | MF_GRAYED);
}

void MainWindow::DisableServiceButton(ModuleId id) {
  EnableWindow(rows_[Index(id)]->Controls().service, FALSE);
}

void MainWindow::EnableAction(ModuleId id, bool enabled) {
  EnableWindow(rows_[Index(id)]->Controls().action, enabled);
}

void MainWindow::EnableTrayControl(ModuleId id, bool enabled) {
  const RowControls& c = rows_[Index(id)]->Controls();
  EnableMenuItem(c.tray_sub, c.tray_item, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// SetTimer with an existing ID replaces that timer, so enabling twice does not double the ticks.
void MainWindow::EnableStatusTimer(bool enabled) {
  if (enabled)
    SetTimer(hwnd_, kTrayTimerStatus, kTimerMs, nullptr);
  else
    KillTimer(hwnd_, kTrayTimerStatus);
}

void MainWindow::EnableNetworkTimer(bool enabled) {
  if (enabled)
    SetTimer(hwnd_, kTrayTimerNetwork, kTimerMs, nullptr);
  else
    KillTimer(hwnd_, kTrayTimerNetwork);
}

// Rebuilds the menu on each call. Only non-separator entries get IDs, numbered from kGeneralBase
// in order. For example, [A, separator, B] gives A kGeneralBase + 0 and B kGeneralBase + 1.
// Children are one level deep. The choice comes back later as WM_COMMAND and is looked up in
// general_items_.
void MainWindow::ShowPopup(const std::vector<MenuEntry>& entries) {
  if (general_) DestroyMenu(general_);
  general_ = CreatePopupMenu();
  general_items_.clear();
  auto add = [this](HMENU menu, const MenuEntry& e) {
    if (e.IsSeparator()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      return;
    }
    general_items_.push_back(e);
    AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(kGeneralBase + general_items_.size() - 1),
                W(e.caption).c_str());
  };
  for (const MenuEntry& e : entries) {
    if (e.children.empty()) {
      add(general_, e);
      continue;
    }
    HMENU sub = CreatePopupMenu();
    for (const MenuEntry& child : e.children) add(sub, child);
    AppendMenuW(general_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), W(e.caption).c_str());
  }
  POINT pt{};
  GetCursorPos(&pt);
  TrackPopupMenu(general_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd_, nullptr);
}

std::vector<std::string> MainWindow::LogLines() { return log_.Lines(); }

void MainWindow::ProcessMessages() {
  PumpPending([this](const std::string& message, const std::vector<std::string>& frames) {
    LogFault(message, frames);
  });
}

// Posting defers DestroyWindow to a later dispatch, after the current handler has returned.
void MainWindow::EndApplication() { PostMessageW(hwnd_, kEndMessage, 0, 0); }

void MainWindow::AppendLogLine(const std::string& tag, const std::string& text, tLogType type) {
  log_.Append(LogLineRuns(LocalTime(), tag, text, type));
}

void MainWindow::LogFault(const std::string& message, const std::vector<std::string>& frames) {
  form_.LogException(message, frames);
}

// Besides logging, this tells form_ that the commands cut short by the recovery are no longer
// running.
void MainWindow::RecoveredFault(const std::string& message,
                                const std::vector<std::string>& frames) {
  LogFault(message, frames);
  form_.CommandsAbandoned();
}

// A minimized window still counts as visible, so it is restored first and then hidden.
void MainWindow::ShowHide() {
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  if (IsWindowVisible(hwnd_)) {
    ShowWindow(hwnd_, SW_HIDE);
    return;
  }
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
}

void MainWindow::TrayMenu() {
  POINT pt{};
  GetCursorPos(&pt);
  // Making the window foreground before the menu, and posting WM_NULL after it, lets the tray menu
  // close when the user clicks elsewhere.
  SetForegroundWindow(hwnd_);
  TrackPopupMenu(systray_, TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd_, nullptr);
  PostMessageW(hwnd_, WM_NULL, 0, 0);
}

// This does nothing unless OSTREL_CONTROL_FAULT_TEST is "1". Kind 1 throws a C++ exception, and
// kind 2 writes through a null pointer to raise a structured exception.
void MainWindow::FaultTest(WPARAM kind) {
  const char* hook = std::getenv("OSTREL_CONTROL_FAULT_TEST");
  if (!hook || std::string(hook) != "1") return;
  if (kind == 1) throw std::runtime_error("fault test: a C++ exception");
  if (kind == 2) {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
  }
}

void MainWindow::ShowNetstat() {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  netstat_window_.ShowAt(r.left, r.top);
}

// Row IDs are laid out as kRowBase + row * kRowStride + part. For example, kRowBase + 2 *
// kRowStride + kPartAdmin calls AdminClick for kModuleIds[2]. Tray controls follow one ID per
// module, then the popup entries.
void MainWindow::OnCommand(int id) {
  if (id >= kRowBase && id < kRowBase + 5 * kRowStride) {
    const ModuleId row = kModuleIds[static_cast<std::size_t>((id - kRowBase) / kRowStride)];
    switch ((id - kRowBase) % kRowStride) {
      case kPartService:
        form_.ServiceClick(row);
        break;
      case kPartAction:
        form_.ActionClick(row);
        break;
      case kPartAdmin:
        form_.AdminClick(row);
        break;
      case kPartConfig:
        form_.ConfigClick(row);
        break;
      case kPartLogs:
        form_.LogsClick(row);
        break;
      default:
        break;
    }
    return;
  }
  if (id >= kTrayControlBase && id < kTrayControlBase + 5) {
    form_.TrayControlClick(kModuleIds[static_cast<std::size_t>(id - kTrayControlBase)]);
    return;
  }
  if (id >= kGeneralBase && static_cast<std::size_t>(id - kGeneralBase) < general_items_.size()) {
    // The entry is copied because GeneralClick may call ShowPopup, which clears general_items_.
    const MenuEntry entry = general_items_[static_cast<std::size_t>(id - kGeneralBase)];
    form_.GeneralClick(entry);
    return;
  }
  switch (id) {
    case kTrayShowHide:
      ShowHide();
      break;
    case kTrayQuit:
    case kQuitButton:
      form_.Quit();
      break;
    case kShellButton:
      OstrelShellClick(Process().root, DiskFiles(), services_.launch, services_.box);
      break;
    case kExplorerButton:
      ExplorerClick(Process().root, services_.launch);
      break;
    case kServicesButton:
      SCMClick(services_.launch);
      break;
    case kNetstatButton:
      ShowNetstat();
      break;
    case kConfigButton: {
      const POINT at = Origin();
      config_dialog_.ShowAt(at.x, at.y);
      break;
    }
    case kHelpButton: {
      const POINT at = Origin();
      help_dialog_.ShowAt(at.x, at.y);
      break;
    }
    case kLogCopy:
      log_.Copy();
      break;
    case kLogSelectAll:
      log_.SelectAll();
      break;
    default:
      break;
  }
}

// Any exception escaping Handle goes to LogFault instead of leaving the window procedure.
LRESULT MainWindow::Guarded(UINT msg, WPARAM wp, LPARAM lp) {
  return RunGuarded([&] { return Handle(msg, wp, lp); },
                    [&](const std::string& message, const std::vector<std::string>& frames) {
                      LogFault(message, frames);
                    });
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  // The registered message number is only known at run time, so it cannot be a case label; the
  // check against 0 stops an unregistered value from matching message 0.
  if (msg == taskbar_created_ && taskbar_created_ != 0) {  // the shell (Explorer) started anew
    AddTrayIcon();
    return 0;
  }
  switch (msg) {
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lp) == logo_) {
        if (HIWORD(wp) == STN_CLICKED)
          OpenAddress(kOstrelSiteAddress, Config().BrowserApp, services_.launch);
        return 0;
      }
      OnCommand(LOWORD(wp));
      return 0;
    case WM_TIMER:
      if (wp == kTrayTimerStatus && !tray_added_) AddTrayIcon();  // the shell was not there yet
      if (wp == kTrayTimerStatus)
        form_.UpdateStatusAll();
      else if (wp == kTrayTimerNetwork)
        form_.UpdateNetworking();
      return 0;
    case kTrayMessage:
      if (LOWORD(lp) == WM_RBUTTONUP)
        TrayMenu();
      else if (LOWORD(lp) == WM_LBUTTONDBLCLK)
        ShowHide();
      return 0;
    case kEndMessage:
      DestroyWindow(hwnd_);
      return 0;
    case kFaultTestMessage:
      FaultTest(wp);
      return 0;
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wp) == log_.Handle()) {
        // lp is -1 when the menu is asked for from the keyboard, so the cursor position is used
        // instead.
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        if (lp == -1) GetCursorPos(&pt);
        TrackPopupMenu(log_menu_, TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd_, nullptr);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wp) == logo_) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      HWND ctl = reinterpret_cast<HWND>(lp);
      const int id = GetDlgCtrlID(ctl);
      HDC dc = reinterpret_cast<HDC>(wp);
      // Heading labels get grey text on the button-face brush.
      if (id >= kHeadingServices && id <= kHeadingActions) {
        SetTextColor(dc, kHeadingGrey);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(face_brush_);
      }
      // Each row keeps one status brush. It is recreated in the row's current status colour on
      // every repaint, and the old brush is deleted.
      for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (!rows_[row] || rows_[row]->Controls().status != ctl) continue;
        const COLORREF colour = rows_[row]->StatusRgb();
        if (status_brushes_[row]) DeleteObject(status_brushes_[row]);
        status_brushes_[row] = CreateSolidBrush(colour);
        SetBkColor(dc, colour);
        return reinterpret_cast<LRESULT>(status_brushes_[row]);
      }
      break;
    }
    case WM_SIZE:
      if (status_bar_) SendMessageW(status_bar_, WM_SIZE, 0, 0);
      break;
    case WM_CLOSE:
      // When form_ refuses the close, the window is only hidden and the tray icon stays.
      if (form_.CloseAllowed())
        DestroyWindow(hwnd_);
      else
        ShowWindow(hwnd_, SW_HIDE);
      return 0;
    case WM_QUERYENDSESSION:
      form_.QueryEndSession();
      return TRUE;
    // The exit code is 0 only when FormDestroy reports success; the tray icon is removed and the
    // log sink detached before quitting.
    case WM_DESTROY: {
      KillTimer(hwnd_, kTrayTimerStatus);
      KillTimer(hwnd_, kTrayTimerNetwork);
      log_file_ok_ = form_.FormDestroy();
      if (tray_added_) {
        NOTIFYICONDATAW nid{};
        nid.cbSize = sizeof nid;
        nid.hWnd = hwnd_;
        nid.uID = 1;
        Shell_NotifyIconW(NIM_DELETE, &nid);
      }
      SetLogSink(nullptr);
      PostQuitMessage(log_file_ok_ ? 0 : 1);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace control::ui
