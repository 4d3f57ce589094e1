// help_dialog.h - HelpDialog: TfHelp "帮助中心" (client area 422 x 225), not
// modal, made hidden at start-up and shown at the main window's left and
// top. Its two link labels open their own caption as an address (with
// BrowserApp when it is set, else the default browser), "说明" opens
// readme_en.txt from the current folder or says that it is missing, "关闭"
// and Esc hide it.
#pragma once

#include "ui/pixel_dialog.h"

namespace control {
class Launch;
}

namespace control::ui {

class HelpDialog : public PixelDialog {
 public:
  HelpDialog(Launch& launch, FaultCallback on_fault);
  ~HelpDialog() override;

 protected:
  std::string Caption() const override;
  void OnInit() override;
  void OnCommand(int id, int code, HWND control) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result) override;

 private:
  bool IsLink(HWND control) const;

  Launch& launch_;
  HFONT large_font_ = nullptr;
  HFONT link_font_ = nullptr;
};

}  // namespace control::ui
