// pixel_dialog.h - PixelDialog: a dialog of the panel laid out in pixels.
//
// The dialog comes from an empty in-memory template of its own window class
// (so tests find it by class name, as the main window); WM_INITDIALOG sizes
// its client area exactly and calls OnInit, where the subclass adds its
// controls at pixel positions with Add(). The dialog manager gives the
// keyboard its usual meaning: Tab moves the focus, Esc sends IDCANCEL.
//
//   RunModal(owner, left, top)   makes the dialog, places it (kCentre for a
//                                centred dialog) and runs it until Close();
//                                meanwhile every other window of the program
//                                is disabled, not only the owner.
//   CreateModeless(owner)        makes the dialog hidden; ShowAt() places and
//                                shows it (OnShow first), Close() hides it.
//                                IsModelessMessage(msg) lets the message loop
//                                hand keyboard messages to every modeless
//                                dialog that is open.
// An exception that escapes a handler goes to the fault callback (message
// and stack frames) instead of through Windows.
#pragma once

#include <windows.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace control::ui {

class PixelDialog {
 public:
  using FaultCallback = std::function<void(const std::string&, const std::vector<std::string>&)>;
  static constexpr int kCentre = INT_MIN;
  // The dialogs' own font: Tahoma, 8 points at 96 dots per inch.
  static constexpr int kTahomaPixels = 11;

  PixelDialog(const wchar_t* window_class, int client_width, int client_height,
              FaultCallback on_fault);
  virtual ~PixelDialog();
  PixelDialog(const PixelDialog&) = delete;
  PixelDialog& operator=(const PixelDialog&) = delete;

  INT_PTR RunModal(HWND owner, int left, int top);
  bool CreateModeless(HWND owner);
  void ShowAt(int left, int top);
  HWND Handle() const { return hwnd_; }

  static bool IsModelessMessage(MSG& msg);

 protected:
  // The caption, translated by the subclass.
  virtual std::string Caption() const = 0;
  virtual void OnInit() = 0;
  virtual void OnShow() {}
  // A command from a control or the dialog manager (IDOK, IDCANCEL).
  virtual void OnCommand(int id, int code, HWND control) = 0;
  // Any other message; answer true with *result set when it was handled.
  virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result);

  HWND Add(const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w, int h,
           int id, HFONT font = nullptr, DWORD ex_style = 0);
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
  std::string ItemText(int id) const;
  void SetItemText(int id, const std::string& text);
  bool Checked(int id) const;
  void SetChecked(int id, bool on);
  // Ends a modal run with `result`, hides a modeless dialog.
  void Close(INT_PTR result);
  // Colours a static control's text on the button face (WM_CTLCOLORSTATIC):
  // the brush to answer.
  static INT_PTR ColourStatic(HDC dc, COLORREF text);
  // A message box owned by the dialog with the program's name as caption.
  void ShowMessage(const std::string& text);

 private:
  static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp);
  std::vector<WORD> Template() const;
  void Place(int left, int top);

  const wchar_t* window_class_;
  int client_width_, client_height_;
  FaultCallback on_fault_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  bool modal_ = false;
  int init_left_ = kCentre, init_top_ = kCentre;
};

}  // namespace control::ui
