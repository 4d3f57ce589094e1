// A stand-in mail server, copied into a temporary distribution as
// CorvaneMail\corvane.exe. Started without arguments it opens a hidden
// top-level window titled "Corvane/32" and listens on the seven ports
// [ServicePorts] Corvane1..Corvane7 of ostrel-control.ini in the root (one
// folder up) until the window is closed or the process is ended. When the
// window is shown it writes "shown" into standin-shown.txt beside the exe.
// Arguments are recorded as standin_common.h says.
#include "standin_common.h"

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SHOWWINDOW && wp) standin::Save(L"standin-shown.txt", L"shown");
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace standin;
  const std::vector<std::wstring> args = Arguments();
  if (!args.empty()) return 1;
  const std::wstring root = Folder(Folder(ExePath()));
  std::vector<int> ports;
  for (int i = 1; i <= 7; ++i) {
    const std::wstring key = L"Corvane" + std::to_wstring(i);
    ports.push_back(IniPort(root, key.c_str(), 0));
  }
  std::vector<SOCKET> sockets = Listen(ports);
  if (sockets.empty()) return 2;
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"OstrelStandinCorvane";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowW(wc.lpszClassName, L"Corvane/32", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                            nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 3;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  for (SOCKET s : sockets) closesocket(s);
  return 0;
}
