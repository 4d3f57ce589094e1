// row_view.h - RowView: one module row of the main window as the module
// view its controller drives (service button, status panel, PIDs and ports
// labels, start/stop and admin buttons, the tray sub-menu and its item).
#pragma once

#include <windows.h>

#include "core/module_view.h"
#include "ui/glyphs.h"

namespace control::ui {

struct RowControls {
  HWND service = nullptr, status = nullptr, pids = nullptr, ports = nullptr, action = nullptr,
       admin = nullptr, config = nullptr, logs = nullptr;
  HMENU tray_menu = nullptr;  // puSystray, holding the row's sub-menu
  int tray_position = 0;      // the sub-menu's position in it
  HMENU tray_sub = nullptr;   // the sub-menu with the start/stop item
  UINT tray_item = 0;         // the start/stop item's command id
};

class RowView : public IModuleView {
 public:
  RowView(const RowControls& c, const Glyphs& g) : c_(c), glyphs_(g) {}

  void SetStatusColour(StatusColour colour) override;
  StatusColour GetStatusColour() override { return colour_; }
  void SetPIDCaption(const std::string& text) override;
  void SetPortCaption(const std::string& text) override;
  void SetStartStopCaption(const std::string& text) override;
  void EnableStartStop(bool enabled) override;
  void EnableAdmin(bool enabled) override;
  void EnableService(bool enabled) override;
  void SetServiceImage(int image) override;
  void SetTrayImage(int image) override;
  void SetTrayControlCaption(const std::string& text) override;
  void DisableMainServiceButton() override;

  // The panel's colour as a COLORREF, for its WM_CTLCOLORSTATIC.
  COLORREF StatusRgb() const;
  const RowControls& Controls() const { return c_; }

 private:
  RowControls c_;
  const Glyphs& glyphs_;
  StatusColour colour_ = StatusColour::kButtonFace;
};

}  // namespace control::ui
