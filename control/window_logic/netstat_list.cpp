/*
 * Keeps the listener window's list model. Each refresh turns port-table rows into lines keyed by
 * address, port, PID and process name, moves each line's state on, logs sockets that appear or
 * vanish, and sorts again. entries_ only grows between clears, index_ maps a key to its slot in
 * entries_, and order_ holds those slots in display order. Entry and ItemText read through order_.
 * RefreshFromTable fetches and then calls RefreshTable, and both each refresh and ColumnClick end
 * in Sort.
 */
#include "window_logic/netstat_list.h"

#include <algorithm>
#include <functional>

#include "common/text_case.h"
#include "core/config.h"
#include "core/processes.h"
#include "core/text.h"
#include "core/translate.h"

namespace control {

namespace {

constexpr char kTag[] = "netstat";

// Swaps the byte order, so 0x0A000001 becomes 0x0100000A, which makes the stored address compare
// numerically in the order its bytes are written.
std::uint32_t ReverseBytes(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

template <typename T>
int Sign(T a, T b) {
  // Yields -1, 0 or 1 by comparing instead of subtracting, so unsigned operands cannot wrap.
  return (a > b) - (a < b);
}

unsigned char FoldAscii(char c) { return static_cast<unsigned char>(common::AsciiUpperChar(c)); }

// Compares with the letters a to z folded to A to Z; other bytes as they are.
int CompareTextAscii(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = FoldAscii(a[i]);
    const unsigned char y = FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When the common prefix is equal, the shorter text sorts first, so "ab" comes before "abc".
  return Sign(a.size(), b.size());
}

// The first name the snapshot lists for each process id, as GetProcessName
// answers, built once per refresh instead of one walk of the snapshot per row.
std::unordered_map<std::uint32_t, const std::string*> NamesByPid(const tProcesses& snapshot) {
  std::unordered_map<std::uint32_t, const std::string*> names;
  names.reserve(snapshot.ProcessList2.size());
  // emplace leaves an existing key alone, so a later entry with the same pid keeps the first name.
  // The pointers refer into snapshot and are valid only while it lives.
  for (const ProcessEntry& p : snapshot.ProcessList2) names.emplace(p.pid, &p.name);
  return names;
}

void LogSocket(std::string_view message_id, const tNetEntry& e) {
  if (!LogPasses(ltDebug, Config())) return;  // spares the formatting of lines nobody sees
  AddLog(kTag, Format(_(message_id), {e.AddrStr, static_cast<long long>(e.Port)}), ltDebug);
}

}  // namespace

NetRowColours ColoursOf(tNetState state) {
  switch (state) {
    case nsActive:
      return {{NetColour::kWindowText}, {NetColour::kWindow}};
    case nsOld:
      return {{NetColour::kRgb, kNetWhite}, {NetColour::kRgb, kNetMaroon}};
    case nsNew:
      return {{NetColour::kWindowText}, {NetColour::kRgb, kNetLime}};
    case nsUpdatingActive:
    case nsUpdatingNew:
      break;
  }
  // The two updating states, which exist only during a refresh, and any value outside the enum get
  // gray text on the fixed blue background.
  return {{NetColour::kGrayText}, {NetColour::kRgb, kNetBlue}};
}

int CompareEntries(const tNetEntry& a, const tNetEntry& b, int sort_column) {
  const int s_a = Sign(a.AddrR, b.AddrR);
  const int s_p = Sign(a.Port, b.Port);
  const int s_i = Sign(a.PID, b.PID);
  switch (sort_column) {
    case kNcAddress:
      // The weights 4, 2 and 1 let the first differing key decide, because 4 exceeds 2 + 1. With
      // equal addresses, a lower port (-2) and a higher PID (+1) give -1, so the port wins.
      return 4 * s_a + 2 * s_p + s_i;
    case kNcPort:
      return 2 * s_a + 4 * s_p + s_i;
    case kNcPid:
      return 2 * s_a + s_p + 4 * s_i;
    case kNcName:
      // The name's weight of 8 exceeds 4 + 2 + 1, so the name decides unless both names fold to
      // the same text.
      return 8 * CompareTextAscii(a.ProcName, b.ProcName) + 4 * s_a + 2 * s_p + s_i;
    default:
      return 0;
  }
}

std::size_t NetstatListModel::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<std::string>{}(k.name);
  // Mixes the three numbers into the name's hash by multiplying by 1000003 and xoring each one in,
  // so keys that are equal under operator== hash equal.
  for (std::uint32_t v : {k.addr, k.port, k.pid}) h = h * 1000003u ^ v;
  return h;
}

void NetstatListModel::ClearEntries() {
  order_.clear();
  index_.clear();
  entries_.clear();
}

void NetstatListModel::RefreshTable(const std::vector<TcpRow>& rows, const tProcesses& snapshot,
                                    bool reset_states) {
  if (reset_states) ClearEntries();
  // Marks every nsActive or nsNew line as not yet seen. nsOld lines keep their state.
  for (tNetEntry& e : entries_) {
    if (e.State == nsActive)
      e.State = nsUpdatingActive;
    else if (e.State == nsNew)
      e.State = nsUpdatingNew;
  }
  const auto names = NamesByPid(snapshot);
  Key key;
  for (const TcpRow& row : rows) {
    if (row.pid == 0) continue;
    const auto name = names.find(row.pid);
    if (name == names.end() || name->second->empty()) continue;
    key.addr = ReverseBytes(row.local_addr);
    key.port = row.local_port;
    key.pid = row.pid;
    key.name = *name->second;
    const auto found = index_.find(key);
    // A known line is only marked as seen again, and an nsOld line stays nsOld. This includes a
    // row repeated within the same rows, so it never makes a second line.
    if (found != index_.end()) {
      tNetEntry& e = entries_[found->second];
      if (e.State == nsUpdatingActive)
        e.State = nsActive;
      else if (e.State == nsUpdatingNew)
        e.State = nsNew;
      continue;
    }
    const std::size_t at = entries_.size();
    entries_.push_back(
        {IPAddrToString(row.local_addr), key.addr, key.port, key.pid, key.name, nsNew});
    order_.push_back(at);
    index_.emplace(key, at);
    LogSocket("New listening socket: %s:%d", entries_.back());
  }
  // Lines still in an updating state had no row this time and become nsOld. They are logged once,
  // because nsOld is never marked again. After a reset every line is set to nsActive here instead.
  for (std::size_t i : order_) {
    tNetEntry& e = entries_[i];
    if (reset_states) e.State = nsActive;
    if (e.State == nsUpdatingActive || e.State == nsUpdatingNew) {
      e.State = nsOld;
      LogSocket("Listening socket closed: %s:%d", e);
    }
  }
  Sort();
}

bool NetstatListModel::RefreshFromTable(tNetstatTable& table, const tProcesses& snapshot,
                                        bool reset_states) {
  const std::uint32_t answer = table.UpdateTable();
  // kErrorNoData counts as a successful fetch. Any other failure returns before the list is
  // touched.
  if (answer != 0 && answer != kErrorNoData) return false;
  RefreshTable(table.Rows(), snapshot, reset_states);
  return true;
}

void NetstatListModel::ColumnClick(int column) {
  sort_column_ = column;
  Sort();
}

void NetstatListModel::Sort() {
  // stable_sort keeps lines that compare equal in their previous display order, which under an
  // unknown column means every pair.
  std::stable_sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
    return CompareEntries(entries_[a], entries_[b], sort_column_) < 0;
  });
}

std::string NetstatListModel::ItemText(std::size_t i, int column) const {
  if (i >= Count()) return "";
  const tNetEntry& e = Entry(i);
  switch (column) {
    case kNcAddress:
      return e.AddrStr;
    case kNcPort:
      return std::to_string(e.Port);
    case kNcPid:
      return std::to_string(e.PID);
    case kNcName:
      return e.ProcName;
    default:
      return "";
  }
}

}  // namespace control
