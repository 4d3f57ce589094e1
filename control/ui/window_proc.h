// window_proc.h - what the panel's windows share in their window procedure.
//   ObjectProc<W>   the window class's procedure: binds the W passed as the
//                   creation parameter to its window (W::Bind(hwnd), and
//                   Bind(nullptr) when the window is gone) and hands every
//                   message to W::Guarded while the object is bound.
//   RegisterObjectClass<W>(name, icon)  registers the class `name` with
//                   ObjectProc<W>, the arrow cursor, the button-face
//                   background and the icon (none when null).
//   RunGuarded(handle, on_fault)  runs handle(); an exception that escapes it
//                   goes to on_fault(message, stack frames) and answers 0,
//                   instead of unwinding through Windows.
#pragma once

#include <windows.h>

#include <exception>

#include "ui/fault_log.h"

namespace control::ui {

template <typename W>
LRESULT CALLBACK ObjectProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<W*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->Bind(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<W*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->Bind(nullptr);
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return self->Guarded(msg, wp, lp);
}

template <typename W>
void RegisterObjectClass(const wchar_t* name, HICON icon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ObjectProc<W>;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  wc.hIcon = icon;
  wc.hIconSm = icon;
  RegisterClassExW(&wc);
}

template <typename Handle, typename OnFault>
LRESULT RunGuarded(Handle&& handle, OnFault&& on_fault) {
  try {
    return handle();
  } catch (const std::exception& e) {
    on_fault(e.what(), ThrowFrames());
  } catch (...) {
    on_fault("Unknown exception", ThrowFrames());
  }
  return 0;
}

}  // namespace control::ui
