#include "main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <stdexcept>

#include "config.h"
#include "control_ids.h"
#include "fault_log.h"
#include "launch.h"
#include "translate.h"
#include "win_text.h"

namespace control::ui {

namespace {

constexpr int kClientWidth = 725;
constexpr int kClientHeight = 486;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr UINT kTrayMessage = WM_APP + kTrayCallbackOffset;
constexpr UINT kEndMessage = WM_APP + kEndOffset;
constexpr UINT kFaultTestMessage = WM_APP + kFaultTestOffset;
constexpr COLORREF kHeadingGrey = RGB(128, 128, 128);

// The module rows inside the group box (8, 40): y of each row, and the
// ports label, wider and word-wrapped for the last two rows.
constexpr int kGroupX = 8, kGroupY = 40, kGroupW = 617, kGroupH = 193;
constexpr int kRowY[5] = {39, 70, 101, 131, 163};
constexpr int kButtonX[4] = {331, 402, 473, 543};
constexpr int kRowHeight = 25;

std::wstring W(const std::string& s) { return win::Wide(s); }

std::string LocalTime() {
  wchar_t buf[64] = {};
  if (!GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, buf, 64)) return "";
  return win::Utf8(buf);
}

HFONT Arial(int pixels, int weight = FW_NORMAL, bool underline = false) {
  return CreateFontW(-pixels, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
}

}  // namespace

MainWindow::MainWindow(const PanelServices& s)
    : services_(s), form_({s.processes, s.netstat, s.services, s.launch, *this, s.box}) {}

MainWindow::~MainWindow() {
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

bool MainWindow::Create(const SystemFacts& facts) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kMainWindowClass;
  wc.hIcon = glyphs_.AppIcon();
  wc.hIconSm = glyphs_.AppIcon();
  RegisterClassExW(&wc);
  RECT r{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&r, kStyle, FALSE, 0);
  hwnd_ = CreateWindowExW(0, kMainWindowClass, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                          r.bottom - r.top, nullptr, nullptr, wc.hInstance, this);
  if (!hwnd_) return false;
  SetLogSink(this);
  CreateControls();
  CreateMenus();
  AddTrayIcon();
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

HWND MainWindow::Child(const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w, int h, int id,
                       HFONT font, DWORD ex_style) {
  HWND c = CreateWindowExW(ex_style, cls, W(text).c_str(), kChild | style, x, y, w, h, hwnd_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return c;
}

void MainWindow::CreateControls() {
  font_ = Arial(12);
  header_font_ = Arial(20);
  heading_font_ = Arial(12, FW_BOLD, true);
  face_brush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));

  logo_ = Child(L"STATIC", "", SS_ICON | SS_NOTIFY, 8, 4, 32, 32, kLogo, font_);
  SendMessageW(logo_, STM_SETICON, reinterpret_cast<WPARAM>(glyphs_.Logo()), 0);
  header_ = Child(L"STATIC", "", SS_LEFT, 115, 9, 500, 26, kHeader, header_font_);
  // Below its siblings, so the rows inside it are drawn over it.
  HWND group = Child(L"BUTTON", _("模块列表"), BS_GROUPBOX, kGroupX, kGroupY, kGroupW, kGroupH, kModulesGroup, font_);
  SetWindowPos(group, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const struct {
    const char* id;
    int x, w, align, ctl;
  } headings[] = {{"服务", 6, 52, SS_LEFT, kHeadingServices},
                  {"模块", 73, 60, SS_LEFT, kHeadingModules},
                  {"进程(s)", 142, 57, SS_CENTER, kHeadingPIDs},
                  {"端口(s)", 215, 101, SS_RIGHT, kHeadingPorts},
                  {"操作", 331, 100, SS_LEFT, kHeadingActions}};
  for (const auto& h : headings) {
    Child(L"STATIC", _(h.id), static_cast<DWORD>(h.align), kGroupX + h.x, kGroupY + 18, h.w, 15, h.ctl,
          heading_font_);
  }
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
  CreateMenus();
  for (int row = 0; row < 5; ++row) CreateRow(row);

  const struct {
    const char* id;
    int ctl;
  } column[] = {{"配置管理", kConfigButton}, {"网络状态", kNetstatButton}, {"   命令行", kShellButton},
                {"安装目录", kExplorerButton}, {"系统服务", kServicesButton}, {"帮助中心", kHelpButton},
                {"完全退出", kQuitButton}};
  int y = 9;
  for (const auto& c : column) {
    HWND b = Child(L"BUTTON", _(c.id), BS_PUSHBUTTON, 631, y, 92, 28, c.ctl, font_);
    // The dialogs and launchers behind the other buttons are not part of
    // this program yet.
    if (c.ctl != kQuitButton) EnableWindow(b, FALSE);
    y += 32;
  }

  RECT lr{8, 240, 8 + 713, 240 + 217};
  log_.Create(hwnd_, kLogView, lr);
  status_bar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBar)), GetModuleHandleW(nullptr),
                                nullptr);
  SendMessageW(status_bar_, SB_SIMPLE, TRUE, 0);
  EnableWindow(status_bar_, FALSE);
}

void MainWindow::CreateRow(int row) {
  const ModuleId id = kModuleIds[static_cast<std::size_t>(row)];
  const int y = kGroupY + kRowY[row];
  RowControls c;
  c.service = Child(L"BUTTON", "", BS_PUSHBUTTON | BS_ICON, kGroupX + 21, y, 24, 24,
                    RowControlId(row, kPartService), font_);
  c.status = Child(L"STATIC", ModuleKey(id), SS_CENTER | SS_CENTERIMAGE | SS_NOTIFY, kGroupX + 60, y, 75,
                   kRowHeight, RowControlId(row, kPartStatus), font_);
  c.pids = Child(L"STATIC", "", SS_CENTER, kGroupX + 142, y + 1, 57, 26, RowControlId(row, kPartPIDs), font_);
  const bool wide = id == ModuleId::kCorvane || id == ModuleId::kTomcat;
  c.ports = Child(L"STATIC", "", SS_RIGHT, kGroupX + (wide ? 198 : 215), y + 1, wide ? 118 : 101, 26,
                  RowControlId(row, kPartPorts), font_);
  const std::string captions[4] = {_("Start"), _("Admin"), _("Config"), _("Logs")};
  const RowPart parts[4] = {kPartAction, kPartAdmin, kPartConfig, kPartLogs};
  HWND* buttons[4] = {&c.action, &c.admin, &c.config, &c.logs};
  for (int i = 0; i < 4; ++i) {
    *buttons[i] = Child(L"BUTTON", captions[i], BS_PUSHBUTTON, kGroupX + kButtonX[i], y, 65, kRowHeight,
                        RowControlId(row, parts[i]), font_);
  }
  if (id == ModuleId::kCorvane) {
    EnableWindow(c.service, FALSE);
  } else if (tooltip_) {
    static std::wstring hint;
    hint = W(_("点击安装 Or 卸载系统服务"));
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(c.service);
    ti.lpszText = hint.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  c.tray_menu = systray_;
  c.tray_position = 2 + row;
  c.tray_sub = GetSubMenu(systray_, 2 + row);
  c.tray_item = static_cast<UINT>(kTrayControlBase + row);
  rows_[static_cast<std::size_t>(row)] = std::make_unique<RowView>(c, glyphs_);
  SetWindowLongPtrW(c.status, GWLP_USERDATA, static_cast<LONG_PTR>(GetSysColor(COLOR_BTNFACE)));
}

void MainWindow::CreateMenus() {
  if (systray_) return;
  systray_ = CreatePopupMenu();
  AppendMenuW(systray_, MF_STRING, kTrayShowHide, W(_("Show / Hide")).c_str());
  SetMenuDefaultItem(systray_, kTrayShowHide, FALSE);
  AppendMenuW(systray_, MF_SEPARATOR, 0, nullptr);
  for (int row = 0; row < 5; ++row) {
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, static_cast<UINT_PTR>(kTrayControlBase + row), W(_("Start")).c_str());
    AppendMenuW(systray_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), W(ModuleKey(kModuleIds[row])).c_str());
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_BITMAP;
    mi.hbmpItem = glyphs_.MenuBitmap(kGlyphModule);
    SetMenuItemInfoW(systray_, static_cast<UINT>(2 + row), TRUE, &mi);
  }
  AppendMenuW(systray_, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(systray_, MF_STRING, kTrayQuit, W(_("Quit")).c_str());

  log_menu_ = CreatePopupMenu();
  AppendMenuW(log_menu_, MF_STRING, kLogCopy, W(_("Copy")).c_str());
  AppendMenuW(log_menu_, MF_STRING, kLogSelectAll, W(_("Select All")).c_str());
  general_ = CreatePopupMenu();
}

void MainWindow::AddTrayIcon() {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = hwnd_;
  nid.uID = 1;
  nid.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  nid.uCallbackMessage = kTrayMessage;
  nid.hIcon = glyphs_.AppIcon();
  lstrcpynW(nid.szTip, L"Ostrels", ARRAYSIZE(nid.szTip));
  tray_added_ = Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
}

IModuleView& MainWindow::Row(ModuleId id) { return *rows_[Index(id)]; }

void MainWindow::HideMinimized() { start_hidden_ = true; }

void MainWindow::SetLogFont(const std::string& name, int size) { log_.SetFont(name, size); }

void MainWindow::SetBounds(const Bounds& b) {
  int left = b.left, top = b.top;
  if (left == -1 && top == -1) {  // nothing stored yet: centred on the screen
    left = (GetSystemMetrics(SM_CXSCREEN) - b.width) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - b.height) / 2;
  }
  SetWindowPos(hwnd_, nullptr, left, top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

Bounds MainWindow::GetBounds() {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(hwnd_, &wp);
  RECT r = wp.rcNormalPosition;
  if (IsWindowVisible(hwnd_) && !IsIconic(hwnd_)) GetWindowRect(hwnd_, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void MainWindow::SetCaption(const std::string& text) { SetWindowTextW(hwnd_, W(text).c_str()); }

void MainWindow::SetHeader(const std::string& text) { SetWindowTextW(header_, W(text).c_str()); }

bool MainWindow::AskAdminQuit(const std::string& text) {
  MessageBoxW(hwnd_, W(text).c_str(), W(_("Confirm")).c_str(), MB_OK | MB_ICONQUESTION);
  return true;  // the box has a single button
}

bool MainWindow::Confirm(const std::string& text) {
  return MessageBoxW(hwnd_, W(text).c_str(), W(_("Confirm")).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void MainWindow::Warn(const std::string& text, const std::string& caption) {
  MessageBoxW(hwnd_, W(text).c_str(), W(caption).c_str(), MB_OK | MB_ICONWARNING);
}

void MainWindow::DisableRow(ModuleId id) {
  const RowControls& c = rows_[Index(id)]->Controls();
  for (HWND h : {c.action, c.admin, c.config, c.logs, c.service}) EnableWindow(h, FALSE);
  EnableMenuItem(systray_, static_cast<UINT>(c.tray_position), MF_BYPOSITION | MF_GRAYED);
}

void MainWindow::DisableServiceButton(ModuleId id) { EnableWindow(rows_[Index(id)]->Controls().service, FALSE); }

void MainWindow::EnableAction(ModuleId id, bool enabled) {
  EnableWindow(rows_[Index(id)]->Controls().action, enabled);
}

void MainWindow::EnableTrayControl(ModuleId id, bool enabled) {
  const RowControls& c = rows_[Index(id)]->Controls();
  EnableMenuItem(c.tray_sub, c.tray_item, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void MainWindow::EnableStatusTimer(bool enabled) {
  if (enabled) SetTimer(hwnd_, kTrayTimerStatus, kTimerMs, nullptr);
  else KillTimer(hwnd_, kTrayTimerStatus);
}

void MainWindow::EnableNetworkTimer(bool enabled) {
  if (enabled) SetTimer(hwnd_, kTrayTimerNetwork, kTimerMs, nullptr);
  else KillTimer(hwnd_, kTrayTimerNetwork);
}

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
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void MainWindow::EndApplication() { PostMessageW(hwnd_, kEndMessage, 0, 0); }

void MainWindow::AppendLogLine(const std::string& tag, const std::string& text, tLogType type) {
  log_.Append(LogLineRuns(LocalTime(), tag, text, type));
}

void MainWindow::LogFault(const std::string& message, const std::vector<std::string>& frames) {
  form_.LogException(message, frames);
}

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
  SetForegroundWindow(hwnd_);
  TrackPopupMenu(systray_, TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd_, nullptr);
  PostMessageW(hwnd_, WM_NULL, 0, 0);
}

void MainWindow::FaultTest(WPARAM kind) {
  const char* hook = std::getenv("OSTREL_CONTROL_FAULT_TEST");
  if (!hook || std::string(hook) != "1") return;
  if (kind == 1) throw std::runtime_error("fault test: a C++ exception");
  if (kind == 2) {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
  }
}

void MainWindow::OnCommand(int id) {
  if (id >= kRowBase && id < kRowBase + 5 * kRowStride) {
    const ModuleId row = kModuleIds[static_cast<std::size_t>((id - kRowBase) / kRowStride)];
    switch ((id - kRowBase) % kRowStride) {
      case kPartService: form_.ServiceClick(row); break;
      case kPartAction: form_.ActionClick(row); break;
      case kPartAdmin: form_.AdminClick(row); break;
      case kPartConfig: form_.ConfigClick(row); break;
      case kPartLogs: form_.LogsClick(row); break;
      default: break;
    }
    return;
  }
  if (id >= kTrayControlBase && id < kTrayControlBase + 5) {
    form_.TrayControlClick(kModuleIds[static_cast<std::size_t>(id - kTrayControlBase)]);
    return;
  }
  if (id >= kGeneralBase && static_cast<std::size_t>(id - kGeneralBase) < general_items_.size()) {
    const MenuEntry entry = general_items_[static_cast<std::size_t>(id - kGeneralBase)];
    form_.GeneralClick(entry);
    return;
  }
  switch (id) {
    case kTrayShowHide: ShowHide(); break;
    case kTrayQuit:
    case kQuitButton: form_.Quit(); break;
    case kLogCopy: log_.Copy(); break;
    case kLogSelectAll: log_.SelectAll(); break;
    default: break;
  }
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return self->Guarded(msg, wp, lp);
}

LRESULT MainWindow::Guarded(UINT msg, WPARAM wp, LPARAM lp) {
  try {
    return Handle(msg, wp, lp);
  } catch (const std::exception& e) {
    LogFault(e.what(), ThrowFrames());
  } catch (...) {
    LogFault("Unknown exception", ThrowFrames());
  }
  return 0;
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lp) == logo_) return 0;
      OnCommand(LOWORD(wp));
      return 0;
    case WM_TIMER:
      if (wp == kTrayTimerStatus) form_.UpdateStatusAll();
      else if (wp == kTrayTimerNetwork) form_.UpdateNetworking();
      return 0;
    case kTrayMessage:
      if (LOWORD(lp) == WM_RBUTTONUP) TrayMenu();
      else if (LOWORD(lp) == WM_LBUTTONDBLCLK) ShowHide();
      return 0;
    case kEndMessage: DestroyWindow(hwnd_); return 0;
    case kFaultTestMessage: FaultTest(wp); return 0;
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wp) == log_.Handle()) {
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
      if (id >= kHeadingServices && id <= kHeadingActions) {
        SetTextColor(dc, kHeadingGrey);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(face_brush_);
      }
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
      if (form_.CloseAllowed()) DestroyWindow(hwnd_);
      else ShowWindow(hwnd_, SW_HIDE);
      return 0;
    case WM_QUERYENDSESSION:
      form_.QueryEndSession();
      return TRUE;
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
    default: break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace control::ui
