/*
 * Implements the shared dialog conventions and the two custom controls declared in the header. The
 * fonts are set by enumerating child windows, and the dialog is placed by centring it in its
 * parent or the screen. The gauge keeps its position and maximum in its own window extra bytes;
 * kGaugeSetPos updates them, and WM_PAINT draws a proportional fill. The page container stores a
 * heap Container in its extra bytes, allocated in CreatePageContainer and freed on WM_NCDESTROY,
 * and switches pages on TCN_SELCHANGE. Each Register call must come before the matching Create
 * call.
 */
#include "ui/controls.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/resource.h"

namespace foldmend::ui {

namespace {

// Inclusive range of control IDs treated as group boxes and given the bold font.
constexpr int kFirstGroupBox = 7001, kLastGroupBox = 7050;
constexpr int kEdgeMargin = 5;
constexpr char kGaugeClass[] = "FoldmendGauge";
constexpr char kPagesClass[] = "FoldmendPages";

// EnumChildWindows callback, which also visits grandchildren such as controls inside page dialogs;
// returning TRUE keeps the enumeration going.
BOOL CALLBACK SetFont(HWND child, LPARAM) {
  int id = GetDlgCtrlID(child);
  HFONT font = id >= kFirstGroupBox && id <= kLastGroupBox
                   ? BoldGuiFont()
                   : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return TRUE;
}

void Centre(HWND dialog) {
  RECT box, area;
  GetWindowRect(dialog, &box);
  HWND parent = GetParent(dialog);
  if (parent && IsWindowVisible(parent)) {
    GetWindowRect(parent, &area);
  } else {
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  // Example: a 400x300 dialog on a 1024x768 screen lands at x = (1024 - 400) / 2 = 312, y = 234. A
  // dialog larger than its area, or a parent near the top-left, gives a smaller or negative value
  // that is raised to 5. The right and bottom edges are not clamped.
  int w = box.right - box.left, h = box.bottom - box.top;
  int x = std::max<int>(kEdgeMargin, area.left + (area.right - area.left - w) / 2);
  int y = std::max<int>(kEdgeMargin, area.top + (area.bottom - area.top - h) / 2);
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Gauge state lives in the window's extra bytes: position, maximum.
LRESULT CALLBACK GaugeProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      // Slot 0 holds the position, slot sizeof(LONG_PTR) the maximum; they start at 0 and 100.
      SetWindowLongPtrA(w, 0, 0);
      SetWindowLongPtrA(w, sizeof(LONG_PTR), 100);
      return 0;
    case kGaugeSetPos:
      SetWindowLongPtrA(w, 0, static_cast<LONG_PTR>(wp));
      // An lParam of 0 or less keeps the previous maximum, so a caller may move the position
      // alone.
      if (lp > 0) SetWindowLongPtrA(w, sizeof(LONG_PTR), lp);
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT r;
      GetClientRect(w, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
      // The fill is drawn inside a 2-pixel margin within the frame.
      InflateRect(&r, -2, -2);
      LONG_PTR pos = GetWindowLongPtrA(w, 0), max = GetWindowLongPtrA(w, sizeof(LONG_PTR));
      // Skips the fill for a zero maximum (no division by zero), a zero position, or a client area
      // too narrow after the margin.
      if (max > 0 && pos > 0 && r.right > r.left) {
        // The position is capped at the maximum and the product is taken in 64 bits. Example:
        // inner width 200, position 30, maximum 120 gives 200 * 30 / 120 = 50 pixels.
        long long width = static_cast<long long>(r.right - r.left) * std::min(pos, max) / max;
        RECT fill = {r.left, r.top, r.left + static_cast<LONG>(width), r.bottom};
        FillRect(dc, &fill, GetSysColorBrush(COLOR_HIGHLIGHT));
      }
      EndPaint(w, &ps);
      return 0;
    }
  }
  return DefWindowProcA(w, msg, wp, lp);
}

// pages and last_focus run in parallel, one entry per page; current is -1 until the first
// ShowPage.
struct Container {
  HWND tabs = nullptr;
  std::vector<HWND> pages;
  std::vector<HWND> last_focus;
  int current = -1;
};

Container* ContainerOf(HWND w) { return reinterpret_cast<Container*>(GetWindowLongPtrA(w, 0)); }

// The outgoing page remembers its focused control only if the focus is inside it. The incoming
// page gets its remembered control, else its first tab stop; the focus moves only when the
// container's parent is visible.
void ShowPage(HWND w, Container& c, int index) {
  if (c.current >= 0) {
    HWND focus = GetFocus();
    if (focus && IsChild(c.pages[c.current], focus)) c.last_focus[c.current] = focus;
    ShowWindow(c.pages[c.current], SW_HIDE);
  }
  c.current = index;
  TabCtrl_SetCurSel(c.tabs, index);
  HWND page = c.pages[index];
  ShowWindow(page, SW_SHOW);
  HWND target = c.last_focus[index];
  if (!target) target = GetNextDlgTabItem(page, nullptr, FALSE);
  if (target && IsWindowVisible(GetParent(w))) SetFocus(target);
}

LRESULT CALLBACK PagesProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // WM_NCDESTROY is the last message a window receives, so the Container is freed here, then
    // default processing continues.
    case WM_NCDESTROY:
      delete ContainerOf(w);
      break;
    // The container is a tab stop itself; when it gets the focus, it passes the focus on to the
    // current page.
    case WM_SETFOCUS: {
      Container* c = ContainerOf(w);
      if (c && c->current >= 0) ShowPage(w, *c, c->current);
      return 0;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      Container* c = ContainerOf(w);
      // Reacts only to selection changes coming from its own tab strip.
      if (c && hdr->hwndFrom == c->tabs && hdr->code == TCN_SELCHANGE) {
        ShowPage(w, *c, TabCtrl_GetCurSel(c->tabs));
        return 0;
      }
      break;
    }
  }
  return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace

HFONT BoldGuiFont() {
  // Built once, on the first call, from the stock GUI font with only the weight changed; every
  // later call returns the same handle.
  static HFONT bold = [] {
    LOGFONTA lf{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    return CreateFontIndirectA(&lf);
  }();
  return bold;
}

void ApplyControlFonts(HWND dialog) { EnumChildWindows(dialog, SetFont, 0); }

void ApplyDialogConventions(HWND dialog) {
  ApplyControlFonts(dialog);
  Centre(dialog);
}

void RegisterGaugeClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = GaugeProc;
  // Two slots: position, then maximum.
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kGaugeClass;
  RegisterClassA(&wc);
}

HWND CreateGauge(HWND dialog, int placeholder_id, int gauge_id) {
  HWND place = GetDlgItem(dialog, placeholder_id);
  RECT r;
  GetWindowRect(place, &r);
  // Converts the placeholder's screen rectangle to dialog client coordinates, treating the RECT as
  // two POINTs.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // The placeholder is destroyed first, so its position is reused and only the gauge remains
  // there.
  DestroyWindow(place);
  return CreateWindowExA(
      0, kGaugeClass, "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
      dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(gauge_id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)), nullptr);
}

void SetGauge(HWND gauge, std::uint64_t position, std::uint64_t maximum) {
  // Halves both values until the maximum fits a positive 32-bit LPARAM, keeping their ratio.
  // Example: maximum 2^32 and position 2^31 become 2^30 and 2^29 after two halvings. A maximum of
  // 0 is sent as 0, so the gauge keeps its previous maximum.
  while (maximum > 0x7fffffff) {
    maximum >>= 1;
    position >>= 1;
  }
  SendMessageA(gauge, kGaugeSetPos, static_cast<WPARAM>(position), static_cast<LPARAM>(maximum));
}

void RegisterPageContainerClass(HINSTANCE instance) {
  // The tab strip is a common control, so its class must be initialized before one is created.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSA wc{};
  wc.lpfnWndProc = PagesProc;
  // One slot for the Container pointer.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kPagesClass;
  RegisterClassA(&wc);
}

HWND CreatePageContainer(HWND parent, int placeholder_id, int id, const std::vector<Page>& pages) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
  RECT r;
  GetWindowRect(GetDlgItem(parent, placeholder_id), &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  // WS_EX_CONTROLPARENT makes the dialog manager tab into the pages' controls, not just onto the
  // container.
  HWND w = CreateWindowExA(WS_EX_CONTROLPARENT, kPagesClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                           r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  // Above the group box around it, which is kept from painting over it.
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // With WS_CLIPSIBLINGS on every other child, none of them paints over the container.
  for (HWND sibling = GetWindow(parent, GW_CHILD); sibling;
       sibling = GetWindow(sibling, GW_HWNDNEXT))
    if (sibling != w)
      SetWindowLongPtrA(sibling, GWL_STYLE,
                        GetWindowLongPtrA(sibling, GWL_STYLE) | WS_CLIPSIBLINGS);
  // Owned by the container window and freed in its WM_NCDESTROY.
  auto* c = new Container;
  SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(c));
  c->tabs = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                            r.right - r.left, r.bottom - r.top, w, nullptr, instance, nullptr);
  SendMessageA(c->tabs, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
               FALSE);
  // Starts as the full client rectangle; TabCtrl_AdjustRect with FALSE then shrinks it to the
  // display area below the tabs.
  RECT area = {0, 0, r.right - r.left, r.bottom - r.top};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    char title[64] = {};
    // The titles are cut to 63 characters, and the zeroed buffer gives an empty title when the
    // string is missing.
    LoadStringA(instance, pages[i].title_id, title, sizeof title);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    SendMessageA(c->tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  TabCtrl_AdjustRect(c->tabs, FALSE, &area);
  for (const Page& p : pages) {
    // Each page is a child dialog of the container, so it moves and is destroyed with the
    // container.
    HWND page = CreateDialogParamA(instance, p.template_name, w, p.procedure, 0);
    // Pages get the fonts only; centring applies to top-level dialogs.
    ApplyControlFonts(page);
    SetWindowPos(page, nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    c->pages.push_back(page);
    c->last_focus.push_back(nullptr);
  }
  // The strip lies under the pages, which keep their order.
  SetWindowPos(c->tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Shows the first page, so pages must not be empty: ShowPage indexes entry 0.
  ShowPage(w, *c, 0);
  return w;
}

std::vector<HWND> ContainerPages(HWND container) {
  Container* c = ContainerOf(container);
  // A copy of the page handles, or an empty list for a window without a Container.
  return c ? c->pages : std::vector<HWND>{};
}

}  // namespace foldmend::ui
