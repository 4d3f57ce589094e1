/*
 * Runs the network listener window. Its owner-data list view holds no items; each Refresh asks the
 * model to reload from the shared table and process list, then sets only the item count. The list
 * then pulls each cell's text through LVN_GETDISPINFOW and each row's colours through custom draw,
 * both from the model. ShowAt starts a timer that keeps refreshing while the window is visible and
 * stops itself once it is hidden. The legend panels are coloured from WM_CTLCOLORSTATIC with
 * brushes the class frees in its destructor.
 */
#include "ui/netstat_window.h"

#include <commctrl.h>

#include "common/text_encoding.h"
#include "core/netstat.h"
#include "core/processes.h"
#include "core/translate.h"
#include "ui/control_ids.h"
#include "ui/ui_font.h"
#include "ui/window_proc.h"

namespace control::ui {

namespace {

constexpr int kClientWidth = 723;
constexpr int kClientHeight = 663;
// The frame stays sizeable; only the minimize and maximize boxes are removed.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
// The timer id is checked in WM_TIMER, so any other timer falls through to DefWindowProcW.
constexpr UINT_PTR kTimerUpdate = 1;

// The list view at (4, 32), 714 x 605, keeps these distances to the right
// and bottom edges; the Refresh button keeps its distance to the right.
constexpr int kListX = 4, kListY = 32;
// At the design size this gives a right gap of 723 - 4 - 714 = 5 and a bottom gap of 663 - 32 -
// 605 = 26.
constexpr int kListRightGap = kClientWidth - kListX - 714;
constexpr int kListBottomGap = kClientHeight - kListY - 605;
// At the design width the Refresh button starts at 723 - 4 - 86 = 633.
constexpr int kRefreshW = 86, kRefreshH = 25, kRefreshY = 3, kRefreshRightGap = 4;
constexpr int kLegendW = 92, kLegendH = 21, kLegendY = 5, kLegendGap = 4;

// System colour kinds are looked up at each draw, so they follow the current scheme. kRgb, and any
// kind the switch does not list, returns the stored RGB.
COLORREF ColourRef(const NetColour& c) {
  switch (c.kind) {
    case NetColour::kWindowText:
      return GetSysColor(COLOR_WINDOWTEXT);
    case NetColour::kWindow:
      return GetSysColor(COLOR_WINDOW);
    case NetColour::kGrayText:
      return GetSysColor(COLOR_GRAYTEXT);
    case NetColour::kRgb:
      break;
  }
  return RGB(c.rgb.r, c.rgb.g, c.rgb.b);
}

COLORREF Ref(Rgb c) { return RGB(c.r, c.g, c.b); }

// The legend panels in order: caption, text colour, background.
struct Legend {
  const char* caption;
  int id;
  int text_colour;  // a system colour index
  Rgb background;
};
// Indices here match legends_ and legend_brushes_; CreateControls and LegendBrush both rely on
// that.
constexpr Legend kLegends[3] = {{"保持进程", kNetLegendActive, COLOR_WINDOWTEXT, kNetWhite},
                                {"新的进程", kNetLegendNew, COLOR_WINDOWTEXT, kNetLime},
                                {"过期的进程", kNetLegendOld, COLOR_HIGHLIGHTTEXT, kNetMaroon}};

}  // namespace

// The window and its children are destroyed before the brushes and font they use are deleted.
NetstatWindow::~NetstatWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
  for (HBRUSH b : legend_brushes_) {
    if (b) DeleteObject(b);
  }
  if (font_) DeleteObject(font_);
}

// AdjustWindowRectEx turns the 723 x 663 client size into the outer size, which is then centred on
// the primary screen. The window has no WS_VISIBLE, so it stays hidden until ShowAt. Controls are
// made after creation, so a WM_SIZE during creation finds list_ null and skips Arrange.
bool NetstatWindow::Create(HWND owner) {
  RegisterObjectClass<NetstatWindow>(kNetstatWindowClass, nullptr);
  RECT r{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
            y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  hwnd_ = CreateWindowExW(kExStyle, kNetstatWindowClass,
                          common::Utf8ToWide(_("网络 -  TCP侦听列表")).c_str(), kStyle, x, y, w, h,
                          owner, nullptr, GetModuleHandleW(nullptr), this);
  if (!hwnd_) return false;
  CreateControls();
  return true;
}

void NetstatWindow::CreateControls() {
  font_ = MakeFont(L"Arial", 12);
  const HINSTANCE inst = GetModuleHandleW(nullptr);
  auto child = [&](const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w,
                   int h, int id, DWORD ex_style = 0) {
    HWND c = CreateWindowExW(ex_style, cls, common::Utf8ToWide(text).c_str(),
                             WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return c;
  };
  for (std::size_t i = 0; i < legends_.size(); ++i) {
    const Legend& l = kLegends[i];
    // This places the legends at x = 4, 100 and 196.
    const int x = kListX + static_cast<int>(i) * (kLegendW + kLegendGap);
    legends_[i] = child(L"STATIC", _(l.caption), SS_CENTER | SS_CENTERIMAGE, x, kLegendY, kLegendW,
                        kLegendH, l.id);
    legend_brushes_[i] = CreateSolidBrush(Ref(l.background));
  }
  refresh_ = child(L"BUTTON", _("刷新"), BS_PUSHBUTTON, kClientWidth - kRefreshRightGap - kRefreshW,
                   kRefreshY, kRefreshW, kRefreshH, kNetRefresh);
  // With LVS_OWNERDATA the list stores nothing itself. ShowCount sets the row count, and the text
  // is requested per cell.
  list_ = child(WC_LISTVIEWW, "", LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP,
                kListX, kListY, 714, 605, kNetList, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int i = 0; i < kNetColumnCount; ++i) {
    std::wstring heading = common::Utf8ToWide(kNetColumns[i].heading);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    col.fmt = kNetColumns[i].right_aligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
    col.cx = kNetColumns[i].width;
    col.pszText = heading.data();
    col.iSubItem = i;
    ListView_InsertColumn(list_, i, &col);
  }
  status_bar_ = CreateWindowExW(
      0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNetStatusBar)), inst, nullptr);
  SendMessageW(status_bar_, SB_SIMPLE, TRUE, 0);
}

// SetTimer with the same id replaces any running timer. Refresh(true) resets the model's states,
// so each showing starts fresh.
void NetstatWindow::ShowAt(int left, int top) {
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  SetTimer(hwnd_, kTimerUpdate, kNetRefreshMs, nullptr);
  Refresh(true);
}

// Forwarding WM_SIZE lets the status bar re-dock. At 723 x 663 the list comes back to 714 x 605.
void NetstatWindow::Arrange() {
  RECT c{};
  GetClientRect(hwnd_, &c);
  SendMessageW(status_bar_, WM_SIZE, 0, 0);
  MoveWindow(list_, kListX, kListY, c.right - kListX - kListRightGap,
             c.bottom - kListY - kListBottomGap, TRUE);
  MoveWindow(refresh_, c.right - kRefreshRightGap - kRefreshW, kRefreshY, kRefreshW, kRefreshH,
             TRUE);
}

// Redraw is off during the reload, so the list never paints a half-changed model. The full
// invalidate is needed because ShowCount passes LVSICF_NOINVALIDATEALL. The button and ShowAt
// reset states; the timer does not.
void NetstatWindow::Refresh(bool reset_states) {
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  model_.RefreshFromTable(table_, processes_, reset_states);
  ShowCount();
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void NetstatWindow::ShowCount() {
  ListView_SetItemCountEx(list_, static_cast<int>(model_.Count()),
                          LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
}

// At prepaint it asks for per-item notifications. For each item it sets the colours the model
// gives for row dwItemSpec and lets the list draw the text with them.
LRESULT NetstatWindow::CustomDraw(LPARAM lp) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
  if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const NetRowColours colours = model_.RowColours(static_cast<std::size_t>(cd->nmcd.dwItemSpec));
  cd->clrText = ColourRef(colours.text);
  cd->clrTextBk = ColourRef(colours.background);
  return CDRF_DODEFAULT;
}

LRESULT NetstatWindow::OnNotify(NMHDR* header) {
  if (header->hwndFrom != list_) return 0;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
      if (!(item.mask & LVIF_TEXT) || item.iItem < 0) return 0;
      // The list reads pszText after this handler returns, so the text lives in a member. Each
      // request overwrites it.
      item_text_ =
          common::Utf8ToWide(model_.ItemText(static_cast<std::size_t>(item.iItem), item.iSubItem));
      item.pszText = item_text_.data();
      return 0;
    }
    case LVN_COLUMNCLICK:
      // Hands the column to the model, then repaints every row, since all rows are drawn from the
      // model.
      model_.ColumnClick(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
      InvalidateRect(list_, nullptr, TRUE);
      return 0;
    case NM_CUSTOMDRAW:
      return CustomDraw(reinterpret_cast<LPARAM>(header));
    default:
      return 0;
  }
}

// Sets the matching legend's text and background colours on the DC and returns its brush. For any
// other static it returns nullptr, so Handle falls through to DefWindowProcW.
HBRUSH NetstatWindow::LegendBrush(HWND legend, HDC dc) {
  for (std::size_t i = 0; i < legends_.size(); ++i) {
    if (legends_[i] != legend) continue;
    SetTextColor(dc, GetSysColor(kLegends[i].text_colour));
    SetBkColor(dc, Ref(kLegends[i].background));
    return legend_brushes_[i];
  }
  return nullptr;
}

LRESULT NetstatWindow::Guarded(UINT msg, WPARAM wp, LPARAM lp) {
  return RunGuarded([&] { return Handle(msg, wp, lp); },
                    [&](const std::string& message, const std::vector<std::string>& frames) {
                      if (on_fault_) on_fault_(message, frames);
                    });
}

LRESULT NetstatWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      // Every command is answered with 0; only the Refresh button does anything.
      if (LOWORD(wp) == kNetRefresh) Refresh(true);
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lp));
    case WM_TIMER:
      if (wp != kTimerUpdate) break;
      // While the window is visible, each tick refreshes without a reset. The first tick after a
      // hide stops the timer.
      if (IsWindowVisible(hwnd_))
        Refresh(false);
      else
        KillTimer(hwnd_, kTimerUpdate);
      return 0;
    case WM_CTLCOLORSTATIC:
      if (HBRUSH b = LegendBrush(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp))) {
        return reinterpret_cast<LRESULT>(b);
      }
      break;
    case WM_SIZE:
      if (list_) Arrange();
      return 0;
    // WM_CLOSE never reaches DefWindowProcW, so the window is hidden, not destroyed. The model is
    // emptied and the count drops to 0.
    case WM_CLOSE:
      ShowWindow(hwnd_, SW_HIDE);
      model_.ClearEntries();
      ShowCount();
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd_, kTimerUpdate);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace control::ui
