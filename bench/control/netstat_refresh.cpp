// Timing of the network listener list's refresh against its 500 ms timer
// period, with a plain std::sort of the same lines as the reference.
//
// Usage: control-netstat-bench [ROWS] [REPEATS]   (defaults 10000 and 50)
//
// Every refresh is the whole of the window's refresh apart from the drawing:
// the port table is rebuilt from an in-memory table image (the size query,
// the copy and the conversion of the port fields), then the list is updated
// from its rows and sorted. Three kinds of refresh are timed:
//   reset   the Refresh button: the list is emptied and rebuilt (all new);
//   steady  a timer tick with nothing changed;
//   churn   a timer tick where a tenth of the rows were replaced by new ones.
// The reference sorts the (address, port, PID) keys of the same lines, in a
// shuffled order, with std::sort: the least any sort by the first column does.
// Figures are the median of REPEATS runs.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/netstat.h"
#include "core/processes.h"
#include "window_logic/netstat_list.h"

namespace {

using control::TcpRow;
using Clock = std::chrono::steady_clock;

constexpr double kTimerPeriodMs = 500.0;
constexpr std::uint32_t kProcesses = 400;

class Processes : public control::IProcessList {
 public:
  std::vector<control::ProcessEntry> Enumerate() override {
    std::vector<control::ProcessEntry> out;
    for (std::uint32_t i = 0; i < kProcesses; ++i)
      out.push_back({"server" + std::to_string(i % 97) + ".exe", 4 * i + 4});
    return out;
  }
  PathResult ProcessPath(std::uint32_t, std::string*) override { return PathResult::kCannotOpen; }
};

// The system's table image: a count and rows of six 32-bit fields, ports in
// network order.
class Table : public control::ITcpTableSource {
 public:
  std::vector<TcpRow> rows;
  bool Loaded() override { return true; }
  std::uint32_t Fetch(std::uint8_t* buffer, std::uint32_t* size) override {
    const std::uint32_t need = static_cast<std::uint32_t>(4 + rows.size() * 24);
    if (!buffer || *size < need) {
      *size = need;
      return control::kErrorInsufficientBuffer;
    }
    const std::uint32_t count = static_cast<std::uint32_t>(rows.size());
    std::memcpy(buffer, &count, 4);
    std::uint8_t* p = buffer + 4;
    for (const TcpRow& r : rows) {
      const std::uint32_t w[6] = {r.state,       r.local_addr,       Net(r.local_port),
                                  r.remote_addr, Net(r.remote_port), r.pid};
      std::memcpy(p, w, 24);
      p += 24;
    }
    return 0;
  }

 private:
  static std::uint32_t Net(std::uint32_t port) {
    return ((port & 0xFF) << 8) | ((port >> 8) & 0xFF);
  }
};

TcpRow RandomRow(std::mt19937& rng) {
  static const std::uint32_t kAddrs[] = {0x00000000u, 0x0100007Fu, 0x1401A8C0u, 0x0A01A8C0u,
                                         0x0501000Au};
  TcpRow r{};
  r.state = 2 + rng() % 10;
  r.local_addr = kAddrs[rng() % 5];
  r.local_port = 1 + rng() % 65535;
  r.remote_addr = static_cast<std::uint32_t>(rng());
  r.remote_port = 1 + rng() % 65535;
  r.pid = 4 * (1 + rng() % kProcesses);
  return r;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 50;
  if (rows == 0 || repeats <= 0) {
    std::fprintf(stderr, "usage: control-netstat-bench [ROWS] [REPEATS]\n");
    return 1;
  }
  std::mt19937 rng(20261212);
  Processes procs;
  control::tProcesses snapshot(procs);
  snapshot.UpdateList();
  Table source;
  for (std::size_t i = 0; i < rows; ++i) source.rows.push_back(RandomRow(rng));
  const std::vector<TcpRow> base = source.rows;
  control::tNetstatTable table(source, snapshot);
  control::NetstatListModel model;

  std::vector<double> reset, steady, churn, reference;
  std::size_t lines = 0;
  for (int k = 0; k < repeats; ++k) {
    source.rows = base;
    Clock::time_point t0 = Clock::now();
    model.RefreshFromTable(table, snapshot, true);
    reset.push_back(Ms(Clock::now() - t0));
    lines = model.Count();

    t0 = Clock::now();
    model.RefreshFromTable(table, snapshot, false);
    steady.push_back(Ms(Clock::now() - t0));

    for (std::size_t i = 0; i < rows / 10; ++i) source.rows[rng() % rows] = RandomRow(rng);
    t0 = Clock::now();
    model.RefreshFromTable(table, snapshot, false);
    churn.push_back(Ms(Clock::now() - t0));

    // Reference: the keys of the same lines, shuffled, sorted once by
    // address, port and PID.
    std::vector<std::array<std::uint32_t, 3>> keys;
    keys.reserve(model.Count());
    for (std::size_t i = 0; i < model.Count(); ++i) {
      const control::tNetEntry& e = model.Entry(i);
      keys.push_back({e.AddrR, e.Port, e.PID});
    }
    std::shuffle(keys.begin(), keys.end(), rng);
    t0 = Clock::now();
    std::sort(keys.begin(), keys.end());
    reference.push_back(Ms(Clock::now() - t0));
  }

  const double ref = Median(reference);
  std::printf("rows %zu (%zu lines after the reset), %d repeats, medians\n", rows, lines, repeats);
  std::printf("%-34s %9.3f ms\n", "reference: std::sort of the keys", ref);
  const struct {
    const char* what;
    double ms;
  } results[] = {{"refresh, reset (Refresh button)", Median(reset)},
                 {"refresh, timer tick, no change", Median(steady)},
                 {"refresh, timer tick, 10% churn", Median(churn)}};
  for (const auto& r : results) {
    std::printf("%-34s %9.3f ms  ratio %6.1f x std::sort  %5.2f %% of the %.0f ms period\n", r.what,
                r.ms, r.ms / ref, 100.0 * r.ms / kTimerPeriodMs, kTimerPeriodMs);
  }
  return 0;
}
