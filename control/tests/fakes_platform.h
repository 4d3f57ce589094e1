// Test fakes: an in-memory process list, TCP table and service manager.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/netstat.h"
#include "core/processes.h"
#include "core/services.h"
#include "core/text.h"

namespace control_test {

using control::ScHandle;

// Serves the procs vector as the system's process list, in vector order.
class FakeProcessList : public control::IProcessList {
 public:
  struct Proc {
    std::string name;
    std::uint32_t pid;
    std::string path;  // empty: cannot be opened; "?": cannot be queried
  };
  std::vector<Proc> procs;

  // Gives names and pids only; paths come from ProcessPath.
  std::vector<control::ProcessEntry> Enumerate() override {
    std::vector<control::ProcessEntry> out;
    for (const auto& p : procs) out.push_back({p.name, p.pid});
    return out;
  }
  // The first entry with the pid decides; pid 0 never matches, so it and unknown pids give
  // kCannotOpen.
  PathResult ProcessPath(std::uint32_t pid, std::string* path) override {
    for (const auto& p : procs) {
      if (p.pid != pid || pid == 0) continue;
      if (p.path.empty()) return PathResult::kCannotOpen;
      if (p.path == "?") return PathResult::kCannotQuery;
      *path = p.path;
      return PathResult::kOk;
    }
    return PathResult::kCannotOpen;
  }
};

// Rows are given with host-order ports; the image holds them in network order.
class FakeTcpTable : public control::ITcpTableSource {
 public:
  bool loaded = true;
  std::vector<control::TcpRow> rows;
  std::vector<std::uint32_t> answers;  // forced answers, in order (then the real one)
  int fetches = 0;
  std::uint32_t claimed_count_extra = 0;  // count field larger than the rows held

  bool Loaded() override { return loaded; }
  // Each call rebuilds the image from rows. A forced answer is consumed even when the buffer would
  // fit; only a forced kErrorInsufficientBuffer also sets size to the real need, so the caller's
  // retry can fit. Otherwise a null or short buffer gets the needed size and
  // kErrorInsufficientBuffer, and a fitting one gets the bytes and 0.
  std::uint32_t Fetch(std::uint8_t* buffer, std::uint32_t* size) override {
    ++fetches;
    std::vector<std::uint8_t> image = Image();
    if (!answers.empty()) {
      std::uint32_t a = answers.front();
      answers.erase(answers.begin());
      if (a == control::kErrorInsufficientBuffer) *size = static_cast<std::uint32_t>(image.size());
      return a;
    }
    if (!buffer || *size < image.size()) {
      *size = static_cast<std::uint32_t>(image.size());
      return control::kErrorInsufficientBuffer;
    }
    std::memcpy(buffer, image.data(), image.size());
    return 0;
  }

 private:
  // Swaps the two low bytes and drops any higher bits, e.g. 21 (0x0015) becomes 0x1500.
  static std::uint32_t Net(std::uint32_t port) {
    return ((port & 0xFF) << 8) | ((port >> 8) & 0xFF);
  }
  // One count word, then six words per row: state, local address, local port, remote address,
  // remote port, pid. Two rows give 13 words, i.e. 52 bytes; the count word also adds
  // claimed_count_extra, so it can exceed the rows that follow.
  std::vector<std::uint8_t> Image() const {
    std::vector<std::uint32_t> words{static_cast<std::uint32_t>(rows.size()) + claimed_count_extra};
    for (const auto& r : rows) {
      words.insert(words.end(), {r.state, r.local_addr, Net(r.local_port), r.remote_addr,
                                 Net(r.remote_port), r.pid});
    }
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
  }
};

class FakeServiceManager : public control::IServiceManager {
 public:
  struct Service {
    State state = State::kStopped;
    std::string path;
    std::uint32_t pid = 0;
    bool can_open = true;
    bool can_query = true;
  };
  // Each successful OpenManager or OpenNamedService adds one and each Close subtracts one, so zero
  // after a run shows that every handle was closed.
  std::map<std::string, Service> services;  // by lower-case name
  std::vector<std::string> active_order;    // enumeration order of active services
  bool manager_ok = true;
  bool config_ok = true;
  int open_handles = 0;

  // A refused open returns 0 without counting; otherwise the manager handle is always 1.
  ScHandle OpenManager(ManagerAccess) override {
    if (!manager_ok) return 0;
    ++open_handles;
    return 1;
  }
  // The name is lower-cased before lookup; each open gets a fresh handle from 100 upward, even for
  // the same service.
  ScHandle OpenNamedService(ScHandle, const std::string& name, ServiceAccess) override {
    auto it = services.find(control::LowerAscii(name));
    if (it == services.end() || !it->second.can_open) return 0;
    ++open_handles;
    handles_[next_] = it->first;
    return next_++;
  }
  // handles_.at throws std::out_of_range for a handle not made by OpenNamedService; services[]
  // inserts a default stopped service if the test removed the entry after opening it. The state is
  // written even when the query then fails.
  bool QueryState(ScHandle s, State* state) override {
    *state = services[handles_.at(s)].state;
    return services[handles_.at(s)].can_query;
  }
  bool QueryBinaryPath(ScHandle s, std::string* path) override {
    *path = services[handles_.at(s)].path;
    // config_ok applies to every service at once.
    return config_ok;
  }
  bool EnumActiveWin32(ScHandle, std::vector<std::string>* names) override {
    *names = active_order;
    return true;
  }
  bool QueryProcessId(ScHandle s, std::uint32_t* pid) override {
    *pid = services[handles_.at(s)].pid;
    return services[handles_.at(s)].can_query;
  }
  void Close(ScHandle) override { --open_handles; }

 private:
  // Handle to service name; entries stay after Close.
  std::map<ScHandle, std::string> handles_;
  ScHandle next_ = 100;
};

}  // namespace control_test
