// A stand-in database server, copied into a temporary distribution as
// mysql\bin\mysqld.exe.
//   --install NAME --defaults-file=FILE  creates the service NAME whose
//                          command line is "<this exe>" --defaults-file="FILE"
//                          NAME.
//   --remove NAME          deletes the service NAME.
//   --defaults-file=FILE NAME  (as the service) listens on [mysqld] port of
//                          FILE until stopped.
// Arguments are recorded as standin_common.h says. Exit code 0 on success.
#include "standin_common.h"

int main() {
  using namespace standin;
  const std::vector<std::wstring> args = Arguments();
  const std::wstring defaults = L"--defaults-file=";
  if (args.size() == 3 && args[0] == L"--install" && args[2].rfind(defaults, 0) == 0) {
    const std::wstring file = args[2].substr(defaults.size());
    return Install(args[1], args[1],
                   Quote(ExePath()) + L" " + defaults + Quote(file) + L" " + Quote(args[1]))
               ? 0
               : 1;
  }
  if (args.size() == 2 && args[0] == L"--remove") return Remove(args[1]) ? 0 : 1;
  if (args.size() == 2 && args[0].rfind(defaults, 0) == 0) {
    const std::wstring file = args[0].substr(defaults.size());
    const int port =
        static_cast<int>(GetPrivateProfileIntW(L"mysqld", L"port", 3306, file.c_str()));
    return RunService({port}) ? 0 : 1;
  }
  return 1;
}
