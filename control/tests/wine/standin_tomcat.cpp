// A stand-in servlet container, copied into a temporary distribution both
// as tomcat\bin\tomcat7.exe (the service program) and as the Java program
// jre\bin\java.exe that the stand-in scripts start.
//   //IS//NAME   creates the service NAME whose command line is
//                "<this exe>" //RS//NAME.
//   //DS//NAME   deletes the service NAME.
//   //RS//NAME   as the service: listens on [ServicePorts] TomcatHTTP of
//                ostrel-control.ini in the root until stopped.
//   run          as the Java program: listens on TomcatHTTP and on the
//                shutdown port Tomcat; ends when "SHUTDOWN" arrives there.
//   stop         sends "SHUTDOWN" to the shutdown port.
// The root is two folders up. Arguments are recorded as standin_common.h
// says. Exit code 0 on success.
#include "standin_common.h"

namespace {

int RunUntilShutdown(const std::wstring& root) {
  const int http = standin::IniPort(root, L"TomcatHTTP", 8080);
  const int shutdown = standin::IniPort(root, L"Tomcat", 8005);
  std::vector<SOCKET> sockets = standin::Listen({http});
  if (sockets.empty()) return 2;
  std::vector<SOCKET> control =
      standin::Listen({shutdown}, false);  // accepted: no connection of its own
  if (control.empty()) return 2;
  for (;;) {
    SOCKET c = accept(control.front(), nullptr, nullptr);
    if (c == INVALID_SOCKET) return 3;
    char buf[16] = {};
    const int got = recv(c, buf, sizeof buf - 1, 0);
    closesocket(c);
    if (got > 0 && std::string(buf, static_cast<std::size_t>(got)) == "SHUTDOWN") return 0;
  }
}

int SendShutdown(const std::wstring& root) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<u_short>(standin::IniPort(root, L"Tomcat", 8005)));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 1;
  send(s, "SHUTDOWN", 8, 0);
  closesocket(s);
  return 0;
}

}  // namespace

int main() {
  using namespace standin;
  const std::vector<std::wstring> args = Arguments();
  const std::wstring root = Folder(Folder(Folder(ExePath())));
  if (args.size() != 1) return 1;
  const std::wstring& a = args[0];
  if (a == L"run") return RunUntilShutdown(root);
  if (a == L"stop") return SendShutdown(root);
  if (a.size() > 6 && a.rfind(L"//", 0) == 0) {
    const std::wstring verb = a.substr(0, 6), name = a.substr(6);
    if (verb == L"//IS//")
      return Install(name, name, L"\"" + ExePath() + L"\" //RS//" + name) ? 0 : 1;
    if (verb == L"//DS//") return Remove(name) ? 0 : 1;
    if (verb == L"//RS//") return RunService({IniPort(root, L"TomcatHTTP", 8080)}) ? 0 : 1;
  }
  return 1;
}
