/*
 * Registers a window class, then creates and shows one plain top-level window and keeps its handle
 * as a number. Any failure leaves window_ at 0, so Handle() is empty, and the destructor destroys
 * only a window that was made.
 */
#include "platform/owner_window.h"

#include <windows.h>

#include <cstdint>

namespace cg_host {
namespace {

constexpr char kClassName[] = "ChaffguardHostWindow";
constexpr char kTitle[] = "Chaffguard host";

bool RegisterOnce(HINSTANCE instance) {
  WNDCLASSA wc{};
  // DefWindowProcA handles every message, so the window has no behaviour of its own.
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = kClassName;
  // A class left registered by an earlier OwnerWindow counts as success.
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

OwnerWindow::OwnerWindow() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterOnce(instance)) return;
  HWND w = CreateWindowExA(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, 20, 20, 360, 120, nullptr,
                           nullptr, instance, nullptr);
  if (!w) return;
  ShowWindow(w, SW_SHOWNORMAL);
  window_ = reinterpret_cast<std::uintptr_t>(w);
}

OwnerWindow::~OwnerWindow() {
  if (window_) DestroyWindow(reinterpret_cast<HWND>(window_));
}

}  // namespace cg_host
