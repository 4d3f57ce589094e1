// panel_view.h - what the main window's logic (TfMain) needs of the window.
//
// The Win32 window implements it over its controls; tests record. Texts are
// UTF-8. All calls come from the user-interface thread.
//   Row(id)               the controls of one module row, for its controller.
//   HideMinimized()       creation step 2: hidden and in the minimised state.
//   SetLogFont(name, pt)  the log view's font.
//   SetBounds(l, t, w, h) left and top always; width and height only when
//                         not -1. GetBounds() the window's current values.
//   SetCaption / SetHeader  the title bar and the header label.
//   AskAdminQuit(text)    the confirmation box with a single Yes button;
//                         true for Yes.
//   Confirm(text)         a confirmation box with Yes and No; true for Yes.
//   Warn(text, caption)   a warning box with an OK button.
//   DisableRow(id)        Action, Admin, Config, Logs and service buttons
//                         and the tray sub-menu of the row.
//   DisableServiceButton(id)
//   EnableAction(id, on) / EnableTrayControl(id, on)  the row's start/stop
//                         button and its tray item.
//   EnableStatusTimer / EnableNetworkTimer  the two 500 ms timers.
//   ShowPopup(entries)    fills puGeneral and pops it up at the cursor.
//   LogLines()            every line of the log view, as shown.
//   ProcessMessages()     lets pending window messages run.
//   EndApplication()      ends the program: the window is destroyed (which
//                         runs TfMain::FormDestroy) and the loop ends.
#pragma once

#include <string>
#include <vector>

#include "core/module_view.h"
#include "panel/module_menu.h"
#include "panel/modules.h"

namespace control {

struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Bounds&) const = default;
};

// A hidden or minimised window's place is known only as its normal
// rectangle in workspace coordinates: relative to the work area of its
// monitor, which a taskbar at the top or left moves away from the monitor's
// corner. Stored positions are screen coordinates (what SetBounds applies),
// so the work area's offset within the monitor is added back.
Bounds ScreenFromWorkspace(const Bounds& workspace, int work_offset_x, int work_offset_y);

class IPanelView {
 public:
  virtual ~IPanelView() = default;
  virtual IModuleView& Row(ModuleId id) = 0;
  virtual void HideMinimized() = 0;
  virtual void SetLogFont(const std::string& name, int size) = 0;
  virtual void SetBounds(const Bounds& b) = 0;
  virtual Bounds GetBounds() = 0;
  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetHeader(const std::string& text) = 0;
  virtual bool AskAdminQuit(const std::string& text) = 0;
  virtual bool Confirm(const std::string& text) = 0;
  virtual void Warn(const std::string& text, const std::string& caption) = 0;
  virtual void DisableRow(ModuleId id) = 0;
  virtual void DisableServiceButton(ModuleId id) = 0;
  virtual void EnableAction(ModuleId id, bool enabled) = 0;
  virtual void EnableTrayControl(ModuleId id, bool enabled) = 0;
  virtual void EnableStatusTimer(bool enabled) = 0;
  virtual void EnableNetworkTimer(bool enabled) = 0;
  virtual void ShowPopup(const std::vector<MenuEntry>& entries) = 0;
  virtual std::vector<std::string> LogLines() = 0;
  virtual void ProcessMessages() = 0;
  virtual void EndApplication() = 0;
};

}  // namespace control
