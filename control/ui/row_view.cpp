/*
 * Pushes one module row's state into the controls and tray menu entries whose handles CreateRow
 * gathered into c_. The status colour is written as a COLORREF into the label's GWLP_USERDATA,
 * then the label is invalidated. The icons and menu bitmaps come from glyphs_ by image index.
 */
#include "ui/row_view.h"

#include "common/text_encoding.h"

namespace control::ui {

namespace {

// Captions use "\r" between lines; a static control breaks at "\r\n".
std::wstring LabelText(const std::string& text) {
  // "a\rb" becomes "a\r\nb", "a\r\nb" is left unchanged, and a trailing "\r" gains a "\n".
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) out += '\n';
  }
  return common::Utf8ToWide(out);
}

}  // namespace

COLORREF RowView::StatusRgb() const {
  switch (colour_) {
    case StatusColour::kLightGreen:
      return RGB(200, 255, 200);
    case StatusColour::kYellow:
      return RGB(255, 255, 0);
    case StatusColour::kButtonFace:
      break;
  }
  return GetSysColor(COLOR_BTNFACE);
}

void RowView::SetStatusColour(StatusColour colour) {
  colour_ = colour;
  SetWindowLongPtrW(c_.status, GWLP_USERDATA, static_cast<LONG_PTR>(StatusRgb()));
  InvalidateRect(c_.status, nullptr, TRUE);
}

void RowView::SetPIDCaption(const std::string& text) {
  SetWindowTextW(c_.pids, LabelText(text).c_str());
}

void RowView::SetPortCaption(const std::string& text) {
  SetWindowTextW(c_.ports, LabelText(text).c_str());
}

void RowView::SetStartStopCaption(const std::string& text) {
  SetWindowTextW(c_.action, common::Utf8ToWide(text).c_str());
}

void RowView::EnableStartStop(bool enabled) { EnableWindow(c_.action, enabled); }

void RowView::EnableAdmin(bool enabled) { EnableWindow(c_.admin, enabled); }

void RowView::EnableService(bool enabled) { EnableWindow(c_.service, enabled); }

void RowView::SetServiceImage(int image) {
  // The image index is also kept in the button's GWLP_USERDATA, so the current image can be read
  // back from the button.
  SetWindowLongPtrW(c_.service, GWLP_USERDATA, image);
  SendMessageW(c_.service, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyphs_.Icon(image)));
}

void RowView::SetTrayImage(int image) {
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_BITMAP;
  mi.hbmpItem = glyphs_.MenuBitmap(image);
  // Selected by position (TRUE) in the tray menu. The caption below is selected by command id
  // (FALSE) in the row's submenu.
  SetMenuItemInfoW(c_.tray_menu, static_cast<UINT>(c_.tray_position), TRUE, &mi);
}

void RowView::SetTrayControlCaption(const std::string& text) {
  std::wstring w = common::Utf8ToWide(text);
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_STRING;
  mi.dwTypeData = w.data();
  SetMenuItemInfoW(c_.tray_sub, c_.tray_item, FALSE, &mi);
}

void RowView::DisableMainServiceButton() { EnableWindow(c_.service, FALSE); }

}  // namespace control::ui
