// netstat_list.h - the network listener window's list (NetEntryList) and its
// history, without any window: the window only draws what this model holds.
//
// One line per distinct (local address, local port, owning process id,
// process name) of the port table; rows owned by PID 0 and rows whose process
// has no name in the snapshot are left out.
//
//   NetstatListModel::RefreshTable(rows, snapshot, reset)  one refresh from
//       rows already fetched (tNetstatTable::Rows() after UpdateTable):
//         reset: the list is emptied first and every line ends nsActive.
//         Otherwise lines not seen since the last reset are nsNew, lines gone
//         become nsOld and stay nsOld (also when their row comes back) until
//         the next reset.
//       Logs "New listening socket: %s:%d" per new line and "Listening socket
//       closed: %s:%d" per line gone (tag "netstat", ltDebug), then sorts by
//       SortColumn().
//   RefreshFromTable(table, snapshot, reset)  UpdateTable first, then
//       RefreshTable from its rows. A fetch that failed (an answer other than
//       0 or 232 (no data)) leaves the list as it was and returns false: a
//       failed fetch is no evidence that every socket has closed.
//   ClearEntries()          empties the list (the window closes).
//   ColumnClick(c)          SortColumn := c, then sort (always ascending).
//   Count(), Entry(i)       the lines in display order.
//   ItemText(i, column)     "Address", "Port", "PID", "Name" texts of line i.
//   RowColours(i)           text and background colour of line i.
//                           Both answer "" and the nsActive colours for a
//                           line or column that does not exist (a list view
//                           asking with a stale item count).
//   CompareEntries(a, b, c) the sign of the weighted comparison:
//       column 0 address, port, PID; 1 port, address, PID; 2 PID, address,
//       port; 3 name (ASCII letters folded), address, port, PID; any other
//       column compares equal. Addresses compare numerically (AddrR).
// Cost: one refresh is linear in the rows and entries (hash look-up of each
// row) plus one sort of the entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/log.h"
#include "core/netstat.h"

namespace control {

class tProcesses;

enum tNetState : std::uint8_t {
  nsActive = 0,          // present at the last reset and still present
  nsOld = 1,             // gone
  nsNew = 2,             // appeared since the last reset
  nsUpdatingActive = 3,  // during a refresh: nsActive not seen again yet
  nsUpdatingNew = 4,     // during a refresh: nsNew not seen again yet
};

struct tNetEntry {
  std::string AddrStr;      // dotted local address
  std::uint32_t AddrR = 0;  // local address, bytes reversed: numeric order is dotted order
  std::uint32_t Port = 0;   // local port, host order
  std::uint32_t PID = 0;
  std::string ProcName;
  tNetState State = nsNew;
};

// The columns of the list view, in order, with their headings and widths.
enum NetColumn : int { kNcAddress = 0, kNcPort = 1, kNcPid = 2, kNcName = 3 };
inline constexpr int kNetColumnCount = 4;
struct NetColumnLayout {
  const char* heading;
  int width;
  bool right_aligned;
};
inline constexpr NetColumnLayout kNetColumns[kNetColumnCount] = {
    {"Address", 115, false}, {"Port", 57, true}, {"PID", 57, true}, {"Name", 175, false}};
inline constexpr unsigned kNetRefreshMs = 500;  // TimerUpdate's period

// A colour of a line: one of the system's colours, or a fixed one.
struct NetColour {
  enum Kind : std::uint8_t { kRgb, kWindowText, kWindow, kGrayText } kind;
  Rgb rgb{0, 0, 0};  // for kRgb
  bool operator==(const NetColour&) const = default;
};
struct NetRowColours {
  NetColour text, background;
  bool operator==(const NetRowColours&) const = default;
};
NetRowColours ColoursOf(tNetState state);

inline constexpr Rgb kNetLime{0, 255, 0};
inline constexpr Rgb kNetMaroon{128, 0, 0};
inline constexpr Rgb kNetWhite{255, 255, 255};
inline constexpr Rgb kNetBlue{0, 0, 255};

int CompareEntries(const tNetEntry& a, const tNetEntry& b, int sort_column);

class NetstatListModel {
 public:
  void RefreshTable(const std::vector<TcpRow>& rows, const tProcesses& snapshot, bool reset_states);
  bool RefreshFromTable(tNetstatTable& table, const tProcesses& snapshot, bool reset_states);
  void ClearEntries();
  void ColumnClick(int column);

  int SortColumn() const { return sort_column_; }
  std::size_t Count() const { return order_.size(); }
  const tNetEntry& Entry(std::size_t i) const { return entries_[order_[i]]; }
  std::string ItemText(std::size_t i, int column) const;
  NetRowColours RowColours(std::size_t i) const {
    return ColoursOf(i < Count() ? Entry(i).State : nsActive);
  }

 private:
  struct Key {
    std::uint32_t addr, port, pid;
    std::string name;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  void Sort();

  std::vector<tNetEntry> entries_;                       // in the order they were added
  std::vector<std::size_t> order_;                       // display order: indices into entries_
  std::unordered_map<Key, std::size_t, KeyHash> index_;  // line -> index into entries_
  int sort_column_ = kNcAddress;
};

}  // namespace control
