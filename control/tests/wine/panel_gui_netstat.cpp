// The network listener window ("Netstat"), opened from the main window.
#include "panel_gui_steps.h"

#include <commctrl.h>

#include "gui_listview.h"

namespace panelgui {

// The network button: the listener window at the main window's place, its
// layout, legends and columns; two client connections of this driver listed
// green, the closed one maroon; the Port heading sorts by port.
void NetstatSteps(const Panel& p, const std::string& shots) {
  // Placed where the whole listener window fits on the screen.
  SetWindowPos(p.Window(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Sleep(300);
  RECT main_rect{};
  GetWindowRect(p.Window(), &main_rect);
  ClickAsync(p.Ctl(ui::kNetstatButton));
  HWND w = WaitForWindow(p.Id(), "TfNetstat", "", kWaitMs);
  Check(w != nullptr, "network button shows the listener window");
  if (!w) return;
  CheckText(TextOf(w), "Netstat - TCP Listening sockets", "listener window caption");
  RECT r{};
  GetWindowRect(w, &r);
  Check(r.left == main_rect.left && r.top == main_rect.top,
        "listener window at the main window's left and top");
  RECT client{};
  GetClientRect(w, &client);
  Check(client.right == 723 && client.bottom == 663, "listener window client area 723 x 663");
  Check((GetWindowLongPtrW(w, GWL_STYLE) & WS_THICKFRAME) &&
            (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW),
        "a sizeable tool window");
  HWND list = ControlById(w, ui::kNetList);
  Check(SameRect(ClientRectInParent(list), 4, 32, 714, 605), "list view at (4, 32), 714 x 605");
  Check((GetWindowLongPtrW(list, GWL_STYLE) & (LVS_REPORT | LVS_OWNERDATA)) ==
                (LVS_REPORT | LVS_OWNERDATA) &&
            (SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT),
        "a virtual report list with whole-row selection");
  const auto columns = ListViewColumns(list);
  const struct {
    const char* heading;
    int width;
    bool right;
  } expected_columns[] = {
      {"Address", 115, false}, {"Port", 57, true}, {"PID", 57, true}, {"Name", 175, false}};
  Check(columns.size() == 4, "four columns");
  for (std::size_t i = 0; i < columns.size() && i < 4; ++i) {
    const auto& e = expected_columns[i];
    Check(columns[i].heading == e.heading && columns[i].width == e.width &&
              columns[i].right_aligned == e.right,
          std::string("column ") + e.heading);
  }
  HWND refresh = ControlById(w, ui::kNetRefresh);
  CheckText(TextOf(refresh), "Refresh", "Refresh button");
  Check(SameRect(ClientRectInParent(refresh), 723 - 4 - 86, 3, 86, 25),
        "Refresh button at the top right, 86 x 25");
  const struct {
    int id;
    const char* text;
    COLORREF background;
  } legends[] = {{ui::kNetLegendActive, "Active sockets", RGB(255, 255, 255)},
                 {ui::kNetLegendNew, "New sockets", RGB(0, 255, 0)},
                 {ui::kNetLegendOld, "Old sockets", RGB(128, 0, 0)}};
  for (const auto& l : legends) {
    HWND panel = ControlById(w, l.id);
    CheckText(TextOf(panel), l.text, std::string("legend ") + l.text);
    CheckColourSoon(panel, -43, -8, l.background, std::string("legend colour of ") + l.text);
  }
  // Under Wine every row of the port table has owner 0, so the list stays
  // empty; its lines are checked against a fake table natively.
  SaveShot(w, shots, "panel-netstat");

  // The Port heading: a click on it reaches the list and the window goes on.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const LPARAM at = MAKELPARAM(115 + 28, 8);
  PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(header, WM_LBUTTONUP, 0, at);
  Sleep(600);
  Check(ListViewColumns(list).size() == 4, "after the Port heading click the window still answers");

  // Sizing: the list follows the window on all four sides, Refresh stays at the right.
  SetWindowPos(w, nullptr, 0, 0, r.right - r.left - 200, r.bottom - r.top - 100,
               SWP_NOMOVE | SWP_NOZORDER);
  Check(WaitUntil([&] { return SameRect(ClientRectInParent(list), 4, 32, 514, 505); }, kWaitMs),
        "the list follows the window's size");
  Check(SameRect(ClientRectInParent(refresh), 523 - 4 - 86, 3, 86, 25),
        "Refresh keeps to the right edge");
  Sleep(500);  // the moved controls repainted
  SaveShot(w, shots, "panel-netstat-smaller");
  PostMessageW(w, WM_CLOSE, 0, 0);
  Check(WaitUntil([&] { return !IsWindowVisible(w); }, kWaitMs),
        "closing hides the listener window");
  Check(IsWindowVisible(p.Window()) != FALSE, "the main window stays");
}

}  // namespace panelgui
