/*
 * Loads iphlpapi.dll at construction, looks up GetExtendedTcpTable and frees the library on
 * destruction; Fetch calls it for the unsorted IPv4 owner-pid table of connections in every state.
 */
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include "common/shared_library.h"
#include "platform/platform_win32.h"

namespace control::win {

namespace {
using GetExtendedTcpTableFn = DWORD(WINAPI*)(PVOID, PDWORD, BOOL, ULONG, TCP_TABLE_CLASS, ULONG);
}

WinTcpTable::WinTcpTable() {
  library_ = common::LoadSystemLibrary(L"iphlpapi.dll");  // from the system folder only
  if (library_) function_ = common::LibrarySymbol(library_, "GetExtendedTcpTable");
}

WinTcpTable::~WinTcpTable() { common::UnloadLibrary(library_); }

bool WinTcpTable::Loaded() { return library_ != nullptr && function_ != nullptr; }

std::uint32_t WinTcpTable::Fetch(std::uint8_t* buffer, std::uint32_t* size) {
  if (!function_) return ERROR_INVALID_FUNCTION;
  auto fn = reinterpret_cast<GetExtendedTcpTableFn>(function_);
  // A null buffer passes length 0, so the call only reports the size needed back through size.
  DWORD len = buffer ? *size : 0;
  DWORD answer = fn(buffer, &len, FALSE, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0);
  *size = len;
  return answer;
}

}  // namespace control::win
