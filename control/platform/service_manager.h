// service_manager.h - the read-only part of the system's service manager that
// the service queries (core/services.h) use. Implemented for Win32 by
// WinServiceManager (service_manager_win32.cpp); tests use fakes.
//
// Handles are opaque numbers, 0 = failure. Names and paths are UTF-8.
//   OpenManager(access)    kConnect: connect right only; kRead: read rights
//                          plus connect, enumerate, query lock status;
//                          kReadActive: the same on the "ServicesActive"
//                          database.
//   OpenNamedService(m, name, access)  kQueryStatus or kQueryConfig.
//   QueryState(s, &state)  false on failure.
//   QueryBinaryPath(s, &path)  the configured command line; false on failure.
//   EnumActiveWin32(m, &names)  own- and shared-process Win32 services that
//                          are active, in one call into one 147,492-byte
//                          buffer (services that do not fit are left out);
//                          false on failure.
//   QueryProcessId(s, &pid)  extended status; false on failure.
//   Close(h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace control {

using ScHandle = std::uintptr_t;

class IServiceManager {
 public:
  enum class ManagerAccess { kConnect, kRead, kReadActive };
  enum class ServiceAccess { kQueryStatus, kQueryConfig };
  enum class State {
    kStopped,
    kStartPending,
    kStopPending,
    kRunning,
    kContinuePending,
    kPausePending,
    kPaused
  };

  virtual ~IServiceManager() = default;
  virtual ScHandle OpenManager(ManagerAccess access) = 0;
  virtual ScHandle OpenNamedService(ScHandle manager, const std::string& name,
                                    ServiceAccess access) = 0;
  virtual bool QueryState(ScHandle service, State* state) = 0;
  virtual bool QueryBinaryPath(ScHandle service, std::string* path) = 0;
  virtual bool EnumActiveWin32(ScHandle manager, std::vector<std::string>* names) = 0;
  virtual bool QueryProcessId(ScHandle service, std::uint32_t* pid) = 0;
  virtual void Close(ScHandle handle) = 0;
};

}  // namespace control
