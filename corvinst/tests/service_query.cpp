/*
 * Reads, deletes, starts and stops services through the Windows Service Control Manager for tests.
 * Each function opens its own manager connection and service handle, with only the access it
 * needs, and Handle closes both on every return path. The service handle is closed first because
 * it is declared later. Configuration is read in two calls: the first asks for the size with a
 * null buffer, and the second fills a buffer of that size. Starting and stopping poll the state in
 * 100 ms steps up to a limit the caller gives.
 */
#include "service_query.h"

#include <windows.h>

#include <vector>

namespace corvinst_test {
namespace {

// Owns one service handle, which may be null, and closes it on destruction; copying is deleted and
// no move is declared, so a Handle never leaves its scope.
class Handle {
 public:
  explicit Handle(SC_HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != nullptr) CloseServiceHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  SC_HANDLE Get() const { return h_; }

 private:
  SC_HANDLE h_;
};

// Null string fields in the returned configuration become empty strings.
std::string Text(const char* s) { return s == nullptr ? std::string() : std::string(s); }

// The service's current state, 0 when it cannot be read.
DWORD CurrentState(SC_HANDLE service) {
  SERVICE_STATUS status{};
  return QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

// Polls every 100 ms while the state is `transient`; returns the last state.
DWORD WaitWhile(SC_HANDLE service, DWORD transient, DWORD wait_ms) {
  DWORD state = CurrentState(service);
  // waited counts sleeps, not real time. With wait_ms 250 it sleeps at 0, 100 and 200, then stops
  // at 300; with wait_ms 0 it returns the first reading.
  for (DWORD waited = 0; state == transient && waited < wait_ms; waited += 100) {
    Sleep(100);
    state = CurrentState(service);
  }
  return state;
}

}  // namespace

std::optional<StoredService> QueryStoredService(const std::string& name) {
  Handle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (manager.Get() == nullptr) return std::nullopt;
  Handle service(OpenServiceA(manager.Get(), name.c_str(), SERVICE_QUERY_CONFIG));
  if (service.Get() == nullptr) return std::nullopt;

  DWORD needed = 0;
  // This call fails but reports the size it needs; a zero size means the query failed outright.
  QueryServiceConfigA(service.Get(), nullptr, 0, &needed);
  if (needed == 0) return std::nullopt;
  // The buffer holds the struct followed by the strings it points to, so every field is copied out
  // before the buffer is freed.
  std::vector<unsigned char> buffer(needed);
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
  if (!QueryServiceConfigA(service.Get(), config, needed, &needed)) return std::nullopt;

  StoredService stored;
  stored.service_type = config->dwServiceType;
  stored.start_type = config->dwStartType;
  stored.error_control = config->dwErrorControl;
  stored.binary_path = Text(config->lpBinaryPathName);
  stored.display_name = Text(config->lpDisplayName);
  stored.account = Text(config->lpServiceStartName);
  stored.load_order_group = Text(config->lpLoadOrderGroup);
  // Text stops at the first terminator, which is why only the first name of this list is kept.
  stored.dependencies = Text(config->lpDependencies);
  stored.tag = config->dwTagId;

  // Reset because the previous call wrote the size it needed here.
  needed = 0;
  QueryServiceConfig2A(service.Get(), SERVICE_CONFIG_DESCRIPTION, nullptr, 0, &needed);
  // The description stays unset, with no error recorded, when either call fails.
  if (needed != 0) {
    std::vector<unsigned char> text(needed);
    auto* info = reinterpret_cast<SERVICE_DESCRIPTIONA*>(text.data());
    if (QueryServiceConfig2A(service.Get(), SERVICE_CONFIG_DESCRIPTION, text.data(), needed,
                             &needed)) {
      stored.description = Text(info->lpDescription);
    }
  }

  needed = 0;
  // The expected first failure is ERROR_INSUFFICIENT_BUFFER; any other error is recorded and
  // failure_actions stays unset.
  if (!QueryServiceConfig2A(service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS, nullptr, 0, &needed) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    stored.failure_actions_error = GetLastError();
  } else if (needed != 0) {
    std::vector<unsigned char> data(needed);
    auto* info = reinterpret_cast<SERVICE_FAILURE_ACTIONSA*>(data.data());
    if (QueryServiceConfig2A(service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS, data.data(), needed,
                             &needed)) {
      StoredService::Actions actions;
      actions.reset_period_s = info->dwResetPeriod;
      // The reboot message and command are reduced to flags: set only when present and non-empty.
      actions.has_reboot_message = info->lpRebootMsg != nullptr && *info->lpRebootMsg != '\0';
      actions.has_command = info->lpCommand != nullptr && *info->lpCommand != '\0';
      // lpsaActions points into data, so each action is copied as a (type, delay) pair.
      for (DWORD i = 0; i < info->cActions; ++i) {
        actions.actions.emplace_back(static_cast<std::uint32_t>(info->lpsaActions[i].Type),
                                     info->lpsaActions[i].Delay);
      }
      stored.failure_actions = std::move(actions);
    } else {
      stored.failure_actions_error = GetLastError();
    }
  }
  return stored;
}

bool DeleteStoredService(const std::string& name) {
  Handle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (manager.Get() == nullptr) return false;
  // DELETE is the only access requested. The result is false when the service does not exist or
  // the delete is refused.
  Handle service(OpenServiceA(manager.Get(), name.c_str(), DELETE));
  if (service.Get() == nullptr) return false;
  return DeleteService(service.Get()) != FALSE;
}

std::uint32_t StartStoredService(const std::string& name, std::uint32_t wait_ms) {
  Handle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (manager.Get() == nullptr) return 0;
  Handle service(OpenServiceA(manager.Get(), name.c_str(), SERVICE_START | SERVICE_QUERY_STATUS));
  // A failed open skips StartServiceA, so both cases return 0.
  if (service.Get() == nullptr || !StartServiceA(service.Get(), 0, nullptr)) return 0;
  return WaitWhile(service.Get(), SERVICE_START_PENDING, wait_ms);
}

bool StopStoredService(const std::string& name, std::uint32_t wait_ms) {
  Handle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (manager.Get() == nullptr) return false;
  Handle service(OpenServiceA(manager.Get(), name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS));
  if (service.Get() == nullptr) return false;
  // An already stopped service counts as success, without a stop request.
  if (CurrentState(service.Get()) == SERVICE_STOPPED) return true;
  SERVICE_STATUS status{};
  // The result of the stop request is ignored. The polling decides instead, so a refused stop
  // waits up to wait_ms and then returns false.
  ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);
  DWORD state = CurrentState(service.Get());
  // Unlike WaitWhile, this loops until the state is SERVICE_STOPPED, not only while the service is
  // in one pending state.
  for (DWORD waited = 0; state != SERVICE_STOPPED && waited < wait_ms; waited += 100) {
    Sleep(100);
    state = CurrentState(service.Get());
  }
  return state == SERVICE_STOPPED;
}

}  // namespace corvinst_test
