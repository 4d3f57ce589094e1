/*
 * Implements a dialog base class built from an empty in-memory template that the subclass fills in
 * OnInit. Proc stores the object pointer at WM_INITDIALOG and sends later messages, guarded
 * against exceptions, to Handle. Handle sizes the client area, sets the caption and dispatches to
 * the virtual hooks. modal_ is set by RunModal or CreateModeless before creation and read by
 * Handle and Close. Modeless handles go into one shared list that IsModelessMessage walks and
 * WM_NCDESTROY prunes.
 */
#include "ui/pixel_dialog.h"

#include <algorithm>

#include "common/text_encoding.h"
#include "ui/ui_font.h"
#include "ui/window_proc.h"

namespace control::ui {

namespace {

// There is no WS_VISIBLE, so a modeless dialog stays hidden until ShowAt.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

std::vector<HWND>& OpenModeless() {
  static std::vector<HWND> open;
  return open;
}

// A successful GetClassInfoExW means the class already exists, so each class is registered once.
// DefDlgProcW with DLGWINDOWEXTRA is what a custom dialog class needs for the dialog manager to
// call Proc.
void RegisterDialogClass(const wchar_t* name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefDlgProcW;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// For example, C:\dir\panel.exe gives panel. With no backslash, npos + 1 wraps to 0 and the whole
// name is kept; with no dot, the last substr keeps it all.
std::wstring ProgramName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path);
  name = name.substr(name.find_last_of(L'\\') + 1);
  return name.substr(0, name.find_last_of(L'.'));
}

}  // namespace

// Only the class-name pointer is stored, so the string must outlive the dialog.
PixelDialog::PixelDialog(const wchar_t* window_class, int client_width, int client_height,
                         FaultCallback on_fault)
    : window_class_(window_class),
      client_width_(client_width),
      client_height_(client_height),
      on_fault_(std::move(on_fault)) {}

PixelDialog::~PixelDialog() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (font_) DeleteObject(font_);
}

// DLGTEMPLATE: style, extended style, no items, position and size (set
// again in pixels at WM_INITDIALOG), no menu, the class name, no title.
std::vector<WORD> PixelDialog::Template() const {
  std::vector<WORD> t;
  auto dword = [&t](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  // dword pushes the low word first, then the high word, which is the template's word order.
  dword(kDialogStyle);
  dword(0);
  t.push_back(0);  // items
  for (int i = 0; i < 4; ++i) t.push_back(0);
  t.push_back(0);  // menu
  // The class name is copied word by word and NUL-terminated. Without DS_SETFONT, no font fields
  // follow the title.
  for (const wchar_t* c = window_class_; *c; ++c) t.push_back(static_cast<WORD>(*c));
  t.push_back(0);
  t.push_back(0);  // title
  return t;
}

namespace {

// The other enabled top-level windows of this thread, disabled while a modal
// dialog runs (the dialog manager disables only the owner), so that nothing
// else of the program (the main window's Quit, say) runs meanwhile.
class OtherWindowsDisabled {
 public:
  // Windows are collected first and then disabled. Hidden and already-disabled windows are
  // skipped, so the destructor re-enables only what this object disabled, and IsWindow skips any
  // window destroyed in the meantime.
  explicit OtherWindowsDisabled(HWND owner) : owner_(owner) {
    EnumThreadWindows(GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(this));
    for (HWND w : disabled_) EnableWindow(w, FALSE);
  }
  ~OtherWindowsDisabled() {
    for (HWND w : disabled_) {
      if (IsWindow(w)) EnableWindow(w, TRUE);
    }
  }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK Collect(HWND w, LPARAM self_ptr) {
    auto* self = reinterpret_cast<OtherWindowsDisabled*>(self_ptr);
    if (w != self->owner_ && IsWindowVisible(w) && IsWindowEnabled(w)) self->disabled_.push_back(w);
    return TRUE;
  }
  HWND owner_;
  std::vector<HWND> disabled_;
};

}  // namespace

// modal_ and the initial position are set before creation because WM_INITDIALOG reads them. The
// template and the disabled windows last for the whole modal run. The return value is the one
// passed to Close, or -1 when the dialog cannot be made.
INT_PTR PixelDialog::RunModal(HWND owner, int left, int top) {
  RegisterDialogClass(window_class_);
  modal_ = true;
  init_left_ = left;
  init_top_ = top;
  const std::vector<WORD> t = Template();
  OtherWindowsDisabled others(owner);
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                 reinterpret_cast<const DLGTEMPLATE*>(t.data()), owner, Proc,
                                 reinterpret_cast<LPARAM>(this));
}

// No placement happens here; the dialog stays at the template's 0, 0 until ShowAt.
bool PixelDialog::CreateModeless(HWND owner) {
  RegisterDialogClass(window_class_);
  modal_ = false;
  const std::vector<WORD> t = Template();
  HWND h = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                      reinterpret_cast<const DLGTEMPLATE*>(t.data()), owner, Proc,
                                      reinterpret_cast<LPARAM>(this));
  if (!h) return false;
  OpenModeless().push_back(h);
  return true;
}

// OnShow runs before Place and before the dialog becomes visible, so the subclass can refresh its
// contents first.
void PixelDialog::ShowAt(int left, int top) {
  OnShow();
  Place(left, top);
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
}

// Hidden dialogs are skipped. true means a dialog took the message, and the loop must not
// translate or dispatch it again.
bool PixelDialog::IsModelessMessage(MSG& msg) {
  for (HWND h : OpenModeless()) {
    if (IsWindowVisible(h) && IsDialogMessageW(h, &msg)) return true;
  }
  return false;
}

// kCentre in either coordinate centres both: a 300 x 200 window on a 1920 x 1080 screen goes to
// (810, 440).
void PixelDialog::Place(int left, int top) {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  if (left == kCentre || top == kCentre) {
    left = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
  }
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A null font falls back to font_, which exists only from WM_INITDIALOG on, so Add belongs in
// OnInit or later.
HWND PixelDialog::Add(const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w,
                      int h, int id, HFONT font, DWORD ex_style) {
  HWND c = CreateWindowExW(
      ex_style, cls, common::Utf8ToWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h,
      hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : font_), FALSE);
  return c;
}

std::string PixelDialog::ItemText(int id) const {
  HWND c = Item(id);
  const int n = GetWindowTextLengthW(c);
  // One extra character for the NUL. The string is then cut to the count actually copied, which
  // can be less than n.
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(c, text.data(), n + 1)));
  return common::WideToUtf8(text);
}

void PixelDialog::SetItemText(int id, const std::string& text) {
  SetWindowTextW(Item(id), common::Utf8ToWide(text).c_str());
}

bool PixelDialog::Checked(int id) const {
  return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void PixelDialog::SetChecked(int id, bool on) {
  SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void PixelDialog::Close(INT_PTR result) {
  if (modal_)
    EndDialog(hwnd_, result);
  else
    ShowWindow(hwnd_, SW_HIDE);
}

void PixelDialog::ShowMessage(const std::string& text) {
  MessageBoxW(hwnd_, common::Utf8ToWide(text).c_str(), ProgramName().c_str(), MB_OK);
}

bool PixelDialog::OnMessage(UINT, WPARAM, LPARAM, INT_PTR*) { return false; }

// The brush comes from GetSysColorBrush, a system-owned brush that is not to be deleted.
INT_PTR PixelDialog::ColourStatic(HDC dc, COLORREF text) {
  SetTextColor(dc, text);
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
}

INT_PTR CALLBACK PixelDialog::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Messages before WM_INITDIALOG find no pointer and return FALSE. lp here is the object passed
  // to the Param creation call.
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, lp);
    reinterpret_cast<PixelDialog*>(lp)->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<PixelDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (!self) return FALSE;
  // WM_NCDESTROY is the window's last message. Clearing both links makes later messages and the
  // destructor leave the dead handle alone.
  if (msg == WM_NCDESTROY) {
    auto& open = OpenModeless();
    open.erase(std::remove(open.begin(), open.end(), hwnd), open.end());
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    self->hwnd_ = nullptr;
    return FALSE;
  }
  return static_cast<INT_PTR>(
      RunGuarded([&] { return static_cast<LRESULT>(self->Handle(msg, wp, lp)); },
                 [&](const std::string& message, const std::vector<std::string>& frames) {
                   if (self->on_fault_) self->on_fault_(message, frames);
                 }));
}

INT_PTR PixelDialog::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      // The font is made once per object and reused across modal runs.
      if (!font_) {
        font_ = MakeFont(L"Tahoma", kTahomaPixels);
      }
      RECT r{0, 0, client_width_, client_height_};
      AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
      SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER);
      SetWindowTextW(hwnd_, common::Utf8ToWide(Caption()).c_str());
      OnInit();
      // A modal dialog gets no ShowAt, so it gets OnShow and its placement here. Returning TRUE
      // lets the dialog manager set the default focus.
      if (modal_) {
        OnShow();
        Place(init_left_, init_top_);
      }
      return TRUE;
    }
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
      return TRUE;
    default:
      break;
  }
  INT_PTR result = 0;
  if (OnMessage(msg, wp, lp, &result)) {
    SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
    // For colour messages the brush itself must be returned from the dialog procedure. Other
    // handled messages return TRUE with the result in DWLP_MSGRESULT; unhandled ones return FALSE
    // for default handling.
    return msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORBTN ? result
                                                                                       : TRUE;
  }
  return FALSE;
}

}  // namespace control::ui
