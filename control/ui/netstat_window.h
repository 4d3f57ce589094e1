// netstat_window.h - NetstatWindow: the Win32 window of TfNetstat, the
// network listener window. A sizeable tool window (client area 723 x 663)
// with a virtual report list view fed from a NetstatListModel, the Refresh
// button, three legend panels and an empty status bar. It is made hidden at
// start-up and shown from the main window's network button; while visible
// its timer refreshes the list every kNetRefreshMs. Closing it hides it and
// empties the list, so that the next showing starts with a reset. An
// exception that escapes a handler goes to the fault callback (message and
// stack frames) instead of through Windows.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "window_logic/netstat_list.h"

namespace control {
class tNetstatTable;
class tProcesses;
}  // namespace control

namespace control::ui {

class NetstatWindow {
 public:
  using FaultCallback = std::function<void(const std::string&, const std::vector<std::string>&)>;
  NetstatWindow(tNetstatTable& table, const tProcesses& processes, FaultCallback on_fault)
      : table_(table), processes_(processes), on_fault_(std::move(on_fault)) {}
  ~NetstatWindow();
  NetstatWindow(const NetstatWindow&) = delete;
  NetstatWindow& operator=(const NetstatWindow&) = delete;

  // Makes the hidden window, centred on the screen. False when it could not
  // be made.
  bool Create(HWND owner);
  // The network button: the window at (left, top), shown, the list reset.
  void ShowAt(int left, int top);
  HWND Handle() const { return hwnd_; }

 private:
  template <typename W>
  friend LRESULT CALLBACK ObjectProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void Bind(HWND hwnd) { hwnd_ = hwnd; }
  LRESULT Guarded(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void CreateControls();
  void Arrange();
  void Refresh(bool reset_states);
  void ShowCount();
  LRESULT OnNotify(NMHDR* header);
  LRESULT CustomDraw(LPARAM lp);
  HBRUSH LegendBrush(HWND legend, HDC dc);

  tNetstatTable& table_;
  const tProcesses& processes_;
  FaultCallback on_fault_;
  NetstatListModel model_;
  HWND hwnd_ = nullptr;
  HWND list_ = nullptr;
  HWND refresh_ = nullptr;
  HWND status_bar_ = nullptr;
  std::array<HWND, 3> legends_{};
  std::array<HBRUSH, 3> legend_brushes_{};
  HFONT font_ = nullptr;
  std::wstring item_text_;  // the text last handed to the list view
};

}  // namespace control::ui
