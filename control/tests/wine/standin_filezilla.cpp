// A stand-in FTP server, copied into a temporary distribution as
// FileZillaFTP\filezillaserver.exe.
//   -servicename NAME         remembers the service name (standin-name.txt).
//   -servicedisplayname TEXT  remembers the display name (standin-display.txt).
//   -install auto             after the two steps above have ended, creates
//                             the service with the remembered names and the
//                             command line "<this exe>".
//   -uninstall                deletes the service of the remembered name.
//   (no argument)             as the service: listens on [ServicePorts]
//                             FileZilla and FileZillaAdmin of ostrel-control.ini
//                             in the root (one folder up) until stopped.
// Arguments are recorded as standin_common.h says. Exit code 0 on success.
#include "standin_common.h"

int main() {
  using namespace standin;
  const std::vector<std::wstring> args = Arguments();
  if (args.empty()) {
    const std::wstring root = Folder(Folder(ExePath()));
    return RunService({IniPort(root, L"FileZilla", 21), IniPort(root, L"FileZillaAdmin", 14147)})
               ? 0
               : 1;
  }
  if (args.size() == 2 && args[0] == L"-servicename") {
    Save(L"standin-name.txt", args[1]);
    return 0;
  }
  if (args.size() == 2 && args[0] == L"-servicedisplayname") {
    Save(L"standin-display.txt", args[1]);
    return 0;
  }
  if (args.size() == 2 && args[0] == L"-install" && args[1] == L"auto") {
    WaitForSiblings();
    const std::wstring name = Load(L"standin-name.txt");
    if (name.empty()) return 1;
    return Install(name, Load(L"standin-display.txt"), L"\"" + ExePath() + L"\"") ? 0 : 1;
  }
  if (args.size() == 1 && args[0] == L"-uninstall")
    return Remove(Load(L"standin-name.txt")) ? 0 : 1;
  return 1;
}
