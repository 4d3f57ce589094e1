/*
 * Builds the help dialog: OnInit places two large headings, two clickable addresses and two
 * buttons. OnCommand opens a clicked address in the configured browser, opens the readme or closes
 * the dialog. OnMessage paints the two address controls blue and gives them a hand cursor. The two
 * fonts are made once in OnInit, reused if the dialog is initialised again, and deleted only in
 * the destructor.
 */
#include "ui/help_dialog.h"

#include "core/config.h"
#include "core/file_layer.h"
#include "core/translate.h"
#include "ui/control_ids.h"
#include "ui/ui_font.h"
#include "window_logic/button_actions.h"

namespace control::ui {

namespace {

constexpr COLORREF kLinkBlue = RGB(0, 0, 255);
constexpr int kLargePixels = 20;

}  // namespace

HelpDialog::HelpDialog(Launch& launch, FaultCallback on_fault)
    : PixelDialog(kHelpDialogClass, 422, 225, std::move(on_fault)), launch_(launch) {}

HelpDialog::~HelpDialog() {
  for (HFONT f : {large_font_, link_font_}) {
    if (f) DeleteObject(f);
  }
}

std::string HelpDialog::Caption() const { return _("帮助中心"); }

void HelpDialog::OnInit() {
  // Guarded so that running OnInit again reuses the existing fonts instead of creating new ones.
  if (!large_font_) large_font_ = MakeFont(L"Tahoma", kLargePixels);
  if (!link_font_) link_font_ = MakeFont(L"Tahoma", kTahomaPixels, FW_NORMAL, true);
  Add(L"STATIC", _("中国区域核心技术支持:"), SS_LEFT, 16, 10, 390, 26, kHelpMainProg, large_font_);
  Add(L"STATIC", _("Ostrel 开发者社区"), SS_LEFT, 16, 38, 390, 26, kHelpSecondProg, large_font_);
  Add(L"STATIC", _("详细的ostrels使用教程及优化:"), SS_LEFT, 16, 80, 390, 14, kHelpEngLabel);
  // SS_NOTIFY makes the static control send STN_CLICKED, the code that OnCommand waits for.
  Add(L"STATIC", kHelpTutorialAddress, SS_LEFT | SS_NOTIFY, 16, 96, 390, 16, kHelpEngLink,
      link_font_);
  Add(L"STATIC", _("技术支持官网站点:"), SS_LEFT, 16, 124, 390, 14, kHelpGerLabel);
  Add(L"STATIC", kHelpSupportAddress, SS_LEFT | SS_NOTIFY, 16, 140, 390, 16, kHelpGerLink,
      link_font_);
  Add(L"BUTTON", _("说明"), BS_PUSHBUTTON | WS_TABSTOP, 16, 184, 90, 27, kHelpReadMe);
  Add(L"BUTTON", _("关闭"), BS_PUSHBUTTON | WS_TABSTOP, 316, 184, 90, 27, IDCANCEL);
}

bool HelpDialog::IsLink(HWND control) const {
  // A null handle never counts as a link.
  return control && (control == Item(kHelpEngLink) || control == Item(kHelpGerLink));
}

void HelpDialog::OnCommand(int id, int code, HWND) {
  switch (id) {
    case kHelpEngLink:
    case kHelpGerLink:
      // The address opened is the text the control currently shows.
      if (code == STN_CLICKED) OpenAddress(ItemText(id), Config().BrowserApp, launch_);
      break;
    case kHelpReadMe:
      // OpenReadme returns a message only when it could not open the file, and that message is
      // shown to the user.
      if (auto missing = OpenReadme(kReadmeName, DiskFiles(), launch_)) ShowMessage(*missing);
      break;
    case IDCANCEL:
      Close(IDCANCEL);
      break;
    default:
      break;
  }
}

bool HelpDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result) {
  // For WM_CTLCOLORSTATIC, lParam is the control and wParam its DC; the other static controls fall
  // through to default colouring.
  if (msg == WM_CTLCOLORSTATIC && IsLink(reinterpret_cast<HWND>(lp))) {
    *result = ColourStatic(reinterpret_cast<HDC>(wp), kLinkBlue);
    return true;
  }
  if (msg == WM_SETCURSOR && IsLink(reinterpret_cast<HWND>(wp))) {
    // Returning TRUE stops further cursor handling, so the hand cursor stays over the link.
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    *result = TRUE;
    return true;
  }
  return false;
}

}  // namespace control::ui
