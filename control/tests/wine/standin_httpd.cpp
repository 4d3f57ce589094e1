// A stand-in web server for the Windows tests, copied into a temporary
// distribution as apache\bin\httpd.exe.
//   -k install -n NAME     creates the own-process, demand-start service NAME
//                          whose command line is "<this exe>" -k runservice.
//   -k uninstall -n NAME   deletes the service NAME.
//   -k hold                sleeps for 20 seconds (a process to find and end).
//   -k runservice          runs as the service: listens on 127.0.0.1 at the
//                          port [ServicePorts] Apache of ostrel-control.ini in
//                          the distribution root (two folders up) until
//                          stopped.
// Arguments are recorded as standin_common.h says. Exit code 0 on success,
// 1 otherwise.
#include "standin_common.h"

int main() {
  using namespace standin;
  const std::vector<std::wstring> args = Arguments();
  if (args.size() >= 2 && args[0] == L"-k" && args[1] == L"runservice") {
    const std::wstring root = Folder(Folder(Folder(ExePath())));
    return RunService({IniPort(root, L"Apache", 80)}) ? 0 : 1;
  }
  if (args.size() == 2 && args[0] == L"-k" && args[1] == L"hold") {
    Sleep(20000);
    return 0;
  }
  if (args.size() == 4 && args[0] == L"-k" && args[2] == L"-n") {
    if (args[1] == L"install")
      return Install(args[3], args[3], L"\"" + ExePath() + L"\" -k runservice") ? 0 : 1;
    if (args[1] == L"uninstall") return Remove(args[3]) ? 0 : 1;
  }
  return 1;
}
