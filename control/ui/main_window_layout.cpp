// The main window's controls, menus and tray icon, at the designed layout.
#include "ui/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include "common/text_encoding.h"
#include "core/translate.h"
#include "ui/control_ids.h"
#include "ui/ui_font.h"

namespace control::ui {

namespace {

// Every control made through Child gets these styles OR'd with its own, so each one starts visible
// as a child of the main window.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The module rows inside the group box (8, 40): y of each row, and the
// ports label, wider and word-wrapped for the last two rows.
constexpr int kGroupX = 8, kGroupY = 40, kGroupW = 617, kGroupH = 193;
// Offsets from kGroupY, not from the client top: row 2, for example, sits at 40 + 101 = 141. There
// is one entry per module row, and CreateRow indexes it with row 0 to 4 without checking.
constexpr int kRowY[5] = {39, 70, 101, 131, 163};
// x of the action, admin, config and logs buttons, relative to kGroupX. Each button is 65 wide, so
// the gaps are 5 or 6 pixels, and the last button ends at 8 + 543 + 65 = 616, inside the group
// box's right edge at 625.
constexpr int kButtonX[4] = {331, 402, 473, 543};
constexpr int kRowHeight = 25;

std::wstring W(const std::string& s) { return common::Utf8ToWide(s); }

HFONT Arial(int pixels, int weight = FW_NORMAL, bool underline = false) {
  return MakeFont(L"Arial", pixels, weight, underline);
}

}  // namespace

// The control id travels in the HMENU slot, as Win32 expects for child windows. The font is set
// without a repaint because the control has only just been made. hwnd_ must already exist.
HWND MainWindow::Child(const wchar_t* cls, const std::string& text, DWORD style, int x, int y,
                       int w, int h, int id, HFONT font, DWORD ex_style) {
  HWND c = CreateWindowExW(ex_style, cls, W(text).c_str(), kChild | style, x, y, w, h, hwnd_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return c;
}

// The order matters. The fonts come first because every Child call takes one. tooltip_ must exist
// before the rows, because CreateRow registers service-button tips only when it is set.
// CreateMenus must run before the rows too, because CreateRow reads the tray submenus.
void MainWindow::CreateControls() {
  font_ = Arial(12);
  header_font_ = Arial(20);
  heading_font_ = Arial(12, FW_BOLD, true);
  face_brush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));

  logo_ = Child(L"STATIC", "", SS_ICON | SS_NOTIFY, 8, 4, 32, 32, kLogo, font_);
  SendMessageW(logo_, STM_SETICON, reinterpret_cast<WPARAM>(glyphs_.Logo()), 0);
  header_ = Child(L"STATIC", "", SS_LEFT, 115, 9, 500, 26, kHeader, header_font_);
  // Below its siblings, so the rows inside it are drawn over it.
  HWND group = Child(L"BUTTON", _("模块列表"), BS_GROUPBOX, kGroupX, kGroupY, kGroupW, kGroupH,
                     kModulesGroup, font_);
  SetWindowPos(group, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The heading x values are relative to the group box. The ports heading ends at 215 + 101 = 316,
  // the same right edge as every row's ports label, so SS_RIGHT lines them up.
  const struct {
    const char* id;
    int x, w, align, ctl;
  } headings[] = {{"服务", 6, 52, SS_LEFT, kHeadingServices},
                  {"模块", 73, 60, SS_LEFT, kHeadingModules},
                  {"进程(s)", 142, 57, SS_CENTER, kHeadingPIDs},
                  {"端口(s)", 215, 101, SS_RIGHT, kHeadingPorts},
                  {"操作", 331, 100, SS_LEFT, kHeadingActions}};
  for (const auto& h : headings) {
    Child(L"STATIC", _(h.id), static_cast<DWORD>(h.align), kGroupX + h.x, kGroupY + 18, h.w, 15,
          h.ctl, heading_font_);
  }
  // TTS_ALWAYSTIP shows tips even while the window is inactive. If creation fails, tooltip_ stays
  // null and CreateRow skips the tips.
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  CreateMenus();
  for (int row = 0; row < 5; ++row) CreateRow(row);

  // These buttons form a column at x = 631, right of the group box, which ends at 625.
  const struct {
    const char* id;
    int ctl;
  } column[] = {{"配置管理", kConfigButton},   {"网络状态", kNetstatButton},
                {"   命令行", kShellButton},   {"安装目录", kExplorerButton},
                {"系统服务", kServicesButton}, {"帮助中心", kHelpButton},
                {"完全退出", kQuitButton}};
  // Buttons are 28 tall with a step of 32, so the seventh starts at 9 + 6 * 32 = 201 and ends at
  // 229.
  int y = 9;
  for (const auto& c : column) {
    Child(L"BUTTON", _(c.id), BS_PUSHBUTTON, 631, y, 92, 28, c.ctl, font_);
    y += 32;
  }

  // The RECT holds edges, not a size: the log spans (8, 240) to (721, 457), which is 713 x 217.
  RECT lr{8, 240, 8 + 713, 240 + 217};
  log_.Create(hwnd_, kLogView, lr);
  // It is made with zero size because a status bar places itself along the parent's bottom edge.
  // SB_SIMPLE gives it a single text part.
  status_bar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBar)),
                                GetModuleHandleW(nullptr), nullptr);
  SendMessageW(status_bar_, SB_SIMPLE, TRUE, 0);
  EnableWindow(status_bar_, FALSE);
}

// Builds one module row and stores its RowView in rows_[row]. row must be 0 to 4, since it indexes
// kModuleIds, kRowY and rows_ unchecked, and systray_ must already be built.
void MainWindow::CreateRow(int row) {
  const ModuleId id = kModuleIds[static_cast<std::size_t>(row)];
  const int y = kGroupY + kRowY[row];
  RowControls c;
  c.service = Child(L"BUTTON", "", BS_PUSHBUTTON | BS_ICON, kGroupX + 21, y, 24, 24,
                    RowControlId(row, kPartService), font_);
  c.status = Child(L"STATIC", ModuleKey(id), SS_CENTER | SS_CENTERIMAGE | SS_NOTIFY, kGroupX + 60,
                   y, 75, kRowHeight, RowControlId(row, kPartStatus), font_);
  c.pids = Child(L"STATIC", "", SS_CENTER, kGroupX + 142, y + 1, 57, 26,
                 RowControlId(row, kPartPIDs), font_);
  // The wide labels start 17 pixels further left and are 17 wider (198 + 118 = 215 + 101 = 316),
  // so every row's ports text keeps the same right edge.
  const bool wide = id == ModuleId::kCorvane || id == ModuleId::kTomcat;
  c.ports = Child(L"STATIC", "", SS_RIGHT, kGroupX + (wide ? 198 : 215), y + 1, wide ? 118 : 101,
                  26, RowControlId(row, kPartPorts), font_);
  const std::string captions[4] = {_("Start"), _("Admin"), _("Config"), _("Logs")};
  const RowPart parts[4] = {kPartAction, kPartAdmin, kPartConfig, kPartLogs};
  // captions, parts and buttons share one index order, so the loop fills each named field with its
  // matching caption and control id.
  HWND* buttons[4] = {&c.action, &c.admin, &c.config, &c.logs};
  for (int i = 0; i < 4; ++i) {
    *buttons[i] = Child(L"BUTTON", captions[i], BS_PUSHBUTTON, kGroupX + kButtonX[i], y, 65,
                        kRowHeight, RowControlId(row, parts[i]), font_);
  }
  // The kCorvane row's service button is disabled and gets no tip. The other rows get one only
  // when tooltip_ was made.
  if (id == ModuleId::kCorvane) {
    EnableWindow(c.service, FALSE);
  } else if (tooltip_) {
    // It is static so that the buffer lpszText points to outlives this call. Each row reassigns
    // the same text.
    static std::wstring hint;
    hint = W(_("点击安装 Or 卸载系统服务"));
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND makes uId the button's handle. TTF_SUBCLASS lets the tooltip watch the button's
    // mouse messages itself, so nothing has to relay them.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(c.service);
    ti.lpszText = hint.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  // Tray position 0 is Show / Hide and 1 is a separator, so row 0's submenu sits at 2. tray_item
  // matches the command id CreateMenus gave that submenu's only item.
  c.tray_menu = systray_;
  c.tray_position = 2 + row;
  c.tray_sub = GetSubMenu(systray_, 2 + row);
  c.tray_item = static_cast<UINT>(kTrayControlBase + row);
  rows_[static_cast<std::size_t>(row)] = std::make_unique<RowView>(c, glyphs_);
  // Starts the status label's colour slot at the button face. RowView::SetStatusColour writes
  // later colours into the same slot.
  SetWindowLongPtrW(c.status, GWLP_USERDATA, static_cast<LONG_PTR>(GetSysColor(COLOR_BTNFACE)));
}

// Returns early once systray_ exists, so a second call rebuilds none of the three menus.
void MainWindow::CreateMenus() {
  if (systray_) return;
  systray_ = CreatePopupMenu();
  AppendMenuW(systray_, MF_STRING, kTrayShowHide, W(_("Show / Hide")).c_str());
  // FALSE means kTrayShowHide is read as a command id, not a position.
  SetMenuDefaultItem(systray_, kTrayShowHide, FALSE);
  AppendMenuW(systray_, MF_SEPARATOR, 0, nullptr);
  for (int row = 0; row < 5; ++row) {
    HMENU sub = CreatePopupMenu();
    // This item's caption is replaced later through RowView::SetTrayControlCaption.
    AppendMenuW(sub, MF_STRING, static_cast<UINT_PTR>(kTrayControlBase + row),
                W(_("Start")).c_str());
    AppendMenuW(systray_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                W(ModuleKey(kModuleIds[row])).c_str());
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_BITMAP;
    mi.hbmpItem = glyphs_.MenuBitmap(kGlyphModule);
    // TRUE selects by position, and 2 + row is the submenu just appended.
    SetMenuItemInfoW(systray_, static_cast<UINT>(2 + row), TRUE, &mi);
  }
  AppendMenuW(systray_, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(systray_, MF_STRING, kTrayQuit, W(_("Quit")).c_str());
  // The module glyphs share the check-mark column (no item is ever
  // checked): with a column of their own, Wine cut the end of "Show / Hide",
  // the item without a glyph.
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_STYLE;
  info.dwStyle = MNS_CHECKORBMP;
  SetMenuInfo(systray_, &info);

  log_menu_ = CreatePopupMenu();
  AppendMenuW(log_menu_, MF_STRING, kLogCopy, W(_("Copy")).c_str());
  AppendMenuW(log_menu_, MF_STRING, kLogSelectAll, W(_("Select All")).c_str());
  general_ = CreatePopupMenu();
}

// uID 1 together with hwnd_ identifies the icon to the shell, and its mouse events reach hwnd_ as
// kTrayMessage. tray_added_ is true when either shell call succeeded.
void MainWindow::AddTrayIcon() {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = hwnd_;
  nid.uID = 1;
  nid.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  nid.uCallbackMessage = kTrayMessage;
  nid.hIcon = glyphs_.AppIcon();
  // lstrcpynW truncates to the tip buffer's size and always NUL-terminates.
  lstrcpynW(nid.szTip, L"Ostrels", ARRAYSIZE(nid.szTip));
  // An icon the shell still holds (a "TaskbarCreated" without a restart)
  // refuses NIM_ADD: it is updated instead.
  tray_added_ =
      Shell_NotifyIconW(NIM_ADD, &nid) != FALSE || Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

}  // namespace control::ui
