// What the stand-in servers of the Windows tests share: their own path and
// folders, the arguments (each call appends them, one per line and then
// "--", to standin-args.txt beside the exe), installing and removing
// themselves as own-process demand-start services, reading the ports of
// ostrel-control.ini in the distribution root, and listening on 127.0.0.1.
//   RunService(ports)  runs as the service: listens on the ports until the
//                      service is stopped; false when the dispatcher fails.
//   Listen(ports, owner_rows)  one listening socket per port on 127.0.0.1
//                      (none for port 0); empty when one cannot be opened.
//                      Under Wine a listening socket's row in the port table
//                      names no owner (process 0), so a panel never sees a
//                      stand-in's ports. When standin-owner-rows.txt lies
//                      beside the exe (the demo puts it there) and owner_rows
//                      holds, each port also gets a connection from the same
//                      port number on 127.0.0.2 to the listener, which sends
//                      one byte: Wine names the sender as that row's owner,
//                      so the port shows against the stand-in's process. The
//                      connections are among the sockets returned (after the
//                      listeners); they are never accepted.
//   Quote(s)           s as one command-line argument.
//   WaitForSiblings()  waits until no other process runs this exe (for
//                      steps started before this one and not waited for).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

namespace standin {

std::wstring ExePath();
std::wstring Folder(const std::wstring& path);
std::wstring Quote(const std::wstring& s);
std::vector<std::wstring> Arguments();  // without the program name; recorded
bool Install(const std::wstring& name, const std::wstring& display, const std::wstring& command);
bool Remove(const std::wstring& name);
// [ServicePorts] key of ostrel-control.ini in root.
int IniPort(const std::wstring& root, const wchar_t* key, int fallback);
std::vector<SOCKET> Listen(const std::vector<int>& ports, bool owner_rows = true);
bool RunService(const std::vector<int>& ports);
void WaitForSiblings();
// Text file beside the exe (for settings a stand-in keeps between calls).
void Save(const wchar_t* name, const std::wstring& text);
std::wstring Load(const wchar_t* name);

}  // namespace standin
