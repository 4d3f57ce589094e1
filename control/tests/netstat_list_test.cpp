/*
 * Checks the model behind the netstat list, which turns rows of a TCP port table into lines of
 * address, port, process id, process name and a state that shows how each line changed between
 * refreshes. The fixture fills a fake process list and takes a snapshot of it, and the model looks
 * up each row's process name in that snapshot. Tests feed rows straight to RefreshTable, or
 * through a fake table source to RefreshFromTable, and read the lines back with Lines or ItemText.
 * Config is reset before and after every test and the catalogue before, because one test switches
 * ShowDebug on.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/config.h"
#include "core/translate.h"
#include "fakes.h"
#include "fakes_platform.h"
#include "window_logic/netstat_list.h"

namespace {

using control::NetColour;
using control::NetRowColours;
using control::NetstatListModel;
using control::TcpRow;
using control::tNetEntry;
using control_test::FakeProcessList;
using control_test::LogEntry;
using control_test::RecordingLog;

// An address as the port table holds it: first octet in the lowest byte.
std::uint32_t Addr(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  // The last octet is widened to 32 bits before its shift of 24, because a uint8_t is promoted to
  // int and 192 shifted that far would not fit; Addr(127, 0, 0, 1) gives 0x0100007F.
  return a | (b << 8) | (c << 16) | (static_cast<std::uint32_t>(d) << 24);
}
const std::uint32_t kAny = Addr(0, 0, 0, 0);
const std::uint32_t kLoop = Addr(127, 0, 0, 1);
const std::uint32_t kLan = Addr(192, 168, 1, 20);

// Row defaults to kListen. kEstablished appears only on rows whose address, port and PID already
// have a listening row, where a test checks that they add no line of their own.
constexpr std::uint32_t kListen = 2, kEstablished = 5;

TcpRow Row(std::uint32_t addr, std::uint32_t port, std::uint32_t pid,
           std::uint32_t state = kListen) {
  // Fields in order: state, address, port, two fields that every test row leaves at zero, then the
  // owning PID.
  return {state, addr, port, 0, 0, pid};
}

// The list as "address:port pid name state" lines, in display order.
std::vector<std::string> Lines(const NetstatListModel& m) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < m.Count(); ++i) {
    const tNetEntry& e = m.Entry(i);
    std::ostringstream s;
    // State is cast to int so it prints as the number the expected strings hold: 0 active, 1 old,
    // 2 new.
    s << e.AddrStr << ":" << e.Port << " " << e.PID << " " << e.ProcName << " "
      << static_cast<int>(e.State);
    out.push_back(s.str());
  }
  return out;
}

class NetstatList : public ::testing::Test {
 protected:
  void SetUp() override {
    // Config and the catalogue are shared across tests, so they are cleared first; with an empty
    // catalogue every text stays as written.
    control::Config() = control::tConfig{};
    control::SetCatalogue({});
    // PID 0, the nameless PID 3000 and the two httpd.exe PIDs 1234 and 1300 are there for the test
    // of which rows yield a line.
    procs.procs = {
        {"System Idle Process", 0, ""}, {"httpd.exe", 1234, ""},
        {"mysqld.exe", 2000, ""},       {"", 3000, ""},  // a process whose name could not be read
        {"Corvane.exe", 4000, ""},      {"httpd.exe", 1300, ""}};
    // The model reads names from the snapshot, not from procs, so a test that edits procs calls
    // UpdateList again before refreshing.
    snapshot.UpdateList();
  }
  // Otherwise the ShowDebug setting made by the debug-log test would stay on for the tests after
  // it.
  void TearDown() override { control::Config() = control::tConfig{}; }
  FakeProcessList procs;
  // Declared after procs, so procs is already constructed when the snapshot is given it.
  control::tProcesses snapshot{procs};
  NetstatListModel model;
};

TEST_F(NetstatList, HistoryFollowsASequenceOfPortTables) {
  // States: 0 nsActive (white), 1 nsOld (maroon), 2 nsNew (lime).
  struct Step {
    const char* what;
    std::vector<TcpRow> rows;
    bool reset;
    std::vector<std::string> lines;
  } steps[] = {
      {"opening resets: every line white",
       {Row(kAny, 80, 1234), Row(kLoop, 3306, 2000)},
       true,
       {"0.0.0.0:80 1234 httpd.exe 0", "127.0.0.1:3306 2000 mysqld.exe 0"}},
      {"a server started adds a green line",
       {Row(kAny, 80, 1234), Row(kLoop, 3306, 2000), Row(kAny, 25, 4000)},
       false,
       {"0.0.0.0:25 4000 Corvane.exe 2", "0.0.0.0:80 1234 httpd.exe 0",
        "127.0.0.1:3306 2000 mysqld.exe 0"}},
      {"still there: unchanged",
       {Row(kAny, 25, 4000), Row(kLoop, 3306, 2000), Row(kAny, 80, 1234)},
       false,
       {"0.0.0.0:25 4000 Corvane.exe 2", "0.0.0.0:80 1234 httpd.exe 0",
        "127.0.0.1:3306 2000 mysqld.exe 0"}},
      {"servers stopped: old and new lines both turn maroon",
       {Row(kLoop, 3306, 2000)},
       false,
       {"0.0.0.0:25 4000 Corvane.exe 1", "0.0.0.0:80 1234 httpd.exe 1",
        "127.0.0.1:3306 2000 mysqld.exe 0"}},
      {"restarted with the same PID: stays maroon until Refresh",
       {Row(kAny, 80, 1234), Row(kLoop, 3306, 2000)},
       false,
       {"0.0.0.0:25 4000 Corvane.exe 1", "0.0.0.0:80 1234 httpd.exe 1",
        "127.0.0.1:3306 2000 mysqld.exe 0"}},
      {"Refresh: gone lines leave, the rest turns white",
       {Row(kAny, 80, 1234), Row(kLoop, 3306, 2000)},
       true,
       {"0.0.0.0:80 1234 httpd.exe 0", "127.0.0.1:3306 2000 mysqld.exe 0"}},
      {"an empty table turns everything maroon",
       {},
       false,
       {"0.0.0.0:80 1234 httpd.exe 1", "127.0.0.1:3306 2000 mysqld.exe 1"}},
  };
  // All steps share one model, so each expectation depends on every step before it.
  for (const Step& s : steps) {
    // With reset false, a vanished socket's line turns maroon and a new socket is added in lime.
    // Step five shows that a maroon line does not turn white again when its socket comes back;
    // only a reset does that.
    model.RefreshTable(s.rows, snapshot, s.reset);
    EXPECT_EQ(Lines(model), s.lines) << s.what;
  }
}

TEST_F(NetstatList, OneLinePerAddressPortAndProcessWithoutPidZeroOrNamelessProcesses) {
  model.RefreshTable(
      {Row(kAny, 80, 1234), Row(kAny, 80, 1234, kEstablished), Row(kAny, 80, 1234, kEstablished),
       Row(kAny, 135, 0),      // owner 0 (time-wait rows, Wine's listeners)
       Row(kAny, 8080, 3000),  // no name in the snapshot
       Row(kAny, 9000, 7777),  // not in the snapshot at all
       Row(kLoop, 80, 1234), Row(kAny, 80, 1300)},
      snapshot, true);
  EXPECT_EQ(Lines(model),
            (std::vector<std::string>{"0.0.0.0:80 1234 httpd.exe 0", "0.0.0.0:80 1300 httpd.exe 0",
                                      "127.0.0.1:80 1234 httpd.exe 0"}));
}

TEST_F(NetstatList, ANameChangeOfOneProcessIdIsANewLine) {
  // procs.procs[1] is httpd.exe with PID 1234. After it is renamed and the snapshot is updated,
  // the same socket row yields a second, new line while the httpd.exe line turns old, so the name
  // is part of what identifies a line.
  model.RefreshTable({Row(kAny, 80, 1234)}, snapshot, true);
  procs.procs[1].name = "other.exe";  // PID 1234 reused by another program
  snapshot.UpdateList();
  model.RefreshTable({Row(kAny, 80, 1234)}, snapshot, false);
  EXPECT_EQ(Lines(model), (std::vector<std::string>{"0.0.0.0:80 1234 httpd.exe 1",
                                                    "0.0.0.0:80 1234 other.exe 2"}));
}

TEST_F(NetstatList, ColumnClickSortsByThatColumnAscending) {
  // The rows cover three addresses, four ports and four PIDs, so each column gives a different
  // order and ties show how other columns break them.
  const std::vector<TcpRow> rows{Row(kAny, 443, 1234),  Row(kLoop, 80, 1234),  Row(kAny, 80, 1234),
                                 Row(kLan, 3306, 2000), Row(kAny, 3306, 2000), Row(kLoop, 25, 4000),
                                 Row(kAny, 80, 1300)};
  model.RefreshTable(rows, snapshot, true);
  struct Case {
    int column;
    std::vector<std::string> order;  // address:port pid
  } cases[] = {
      {control::kNcAddress,
       {"0.0.0.0:80 1234", "0.0.0.0:80 1300", "0.0.0.0:443 1234", "0.0.0.0:3306 2000",
        "127.0.0.1:25 4000", "127.0.0.1:80 1234", "192.168.1.20:3306 2000"}},
      {control::kNcPort,
       {"127.0.0.1:25 4000", "0.0.0.0:80 1234", "0.0.0.0:80 1300", "127.0.0.1:80 1234",
        "0.0.0.0:443 1234", "0.0.0.0:3306 2000", "192.168.1.20:3306 2000"}},
      {control::kNcPid,
       {"0.0.0.0:80 1234", "0.0.0.0:443 1234", "127.0.0.1:80 1234", "0.0.0.0:80 1300",
        "0.0.0.0:3306 2000", "192.168.1.20:3306 2000", "127.0.0.1:25 4000"}},
      // "Corvane.exe" < "httpd.exe" < "mysqld.exe" with the case of A-Z ignored.
      {control::kNcName,
       {"127.0.0.1:25 4000", "0.0.0.0:80 1234", "0.0.0.0:80 1300", "0.0.0.0:443 1234",
        "127.0.0.1:80 1234", "0.0.0.0:3306 2000", "192.168.1.20:3306 2000"}},
  };
  for (const Case& c : cases) {
    for (int click = 0; click < 2; ++click) {  // a second click sorts the same way again
      // ColumnClick re-sorts the whole list; clicking the current sort column again does not
      // reverse the order.
      model.ColumnClick(c.column);
      std::vector<std::string> got;
      for (std::size_t i = 0; i < model.Count(); ++i) {
        got.push_back(model.ItemText(i, control::kNcAddress) + ":" +
                      model.ItemText(i, control::kNcPort) + " " +
                      model.ItemText(i, control::kNcPid));
      }
      EXPECT_EQ(got, c.order) << "column " << c.column << " click " << click;
    }
    // SortColumn reports the column clicked last.
    EXPECT_EQ(model.SortColumn(), c.column);
  }
  // The order holds across refreshes: a new line is sorted into place.
  model.ColumnClick(control::kNcPort);
  std::vector<TcpRow> more = rows;
  more.push_back(Row(kLan, 80, 2000));
  model.RefreshTable(more, snapshot, false);
  EXPECT_EQ(model.ItemText(4, control::kNcAddress) + ":" + model.ItemText(4, control::kNcPort),
            "192.168.1.20:80");
}

TEST_F(NetstatList, CompareEntriesWeighsColumnsAsSpecified) {
  auto entry = [](std::uint32_t addr_r, std::uint32_t port, std::uint32_t pid, const char* name) {
    // AddrStr stays empty because the comparison uses the numeric address; the state is the same
    // in every case.
    return tNetEntry{"", addr_r, port, pid, name, control::nsActive};
  };
  // The results are sums of signed weights. On column 0 the address counts 4 and the port 2; on
  // column 1 the port counts 4 and the address 2; on column 2 the PID counts 4, the address 2 and
  // the port 1; on column 3 the case-blind name counts 8 and the address 4. Columns 4 and -1 give
  // 0. In case five, addresses 1<2 give -2, ports 80<443 give -1 and PIDs 9>5 give +4, so the
  // result is 1.
  struct Case {
    tNetEntry a, b;
    int column, result;
  } cases[] = {
      {entry(1, 80, 5, "a"), entry(2, 80, 5, "a"), 0, -4},
      {entry(1, 443, 5, "a"), entry(2, 80, 5, "a"), 0, -4 + 2},
      {entry(1, 443, 5, "a"), entry(2, 80, 5, "a"), 1, -2 + 4},
      {entry(2, 80, 9, "a"), entry(1, 80, 5, "a"), 2, 2 + 4},
      {entry(1, 80, 9, "a"), entry(2, 443, 5, "a"), 2, -2 - 1 + 4},
      {entry(1, 80, 5, "HTTPD.EXE"), entry(1, 80, 5, "httpd.exe"), 3, 0},
      {entry(9, 80, 5, "apache"), entry(1, 80, 5, "Bind"), 3, -8 + 4},
      {entry(0xC0000000u, 80, 5, "a"), entry(0x7F000001u, 80, 5, "a"), 0,
       4},  // unsigned, not signed
      {entry(1, 80, 5, "a"), entry(2, 443, 6, "b"), 4, 0},
      {entry(1, 80, 5, "a"), entry(2, 443, 6, "b"), -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(control::CompareEntries(c.a, c.b, c.column), c.result)
        << c.a.ProcName << " column " << c.column;
  }
}

TEST_F(NetstatList, ItemTextsAndColoursOfTheVirtualList) {
  model.RefreshTable({Row(kLoop, 3306, 2000)}, snapshot, true);
  model.RefreshTable({Row(kLoop, 3306, 2000), Row(kLan, 21, 1234)}, snapshot, false);
  model.RefreshTable({Row(kLan, 21, 1234)}, snapshot, false);
  ASSERT_EQ(model.Count(), 2u);
  EXPECT_EQ(model.ItemText(0, control::kNcAddress), "127.0.0.1");
  EXPECT_EQ(model.ItemText(0, control::kNcPort), "3306");
  EXPECT_EQ(model.ItemText(0, control::kNcPid), "2000");
  EXPECT_EQ(model.ItemText(0, control::kNcName), "mysqld.exe");
  // A column beyond the four gives empty text, just like a line past the end.
  EXPECT_EQ(model.ItemText(0, 4), "");
  EXPECT_EQ(model.ItemText(2, control::kNcAddress), "") << "a line past the end";
  // The second colour of each pair is the one the state is named for; the white state uses kWindow
  // rather than an RGB value.
  const NetRowColours maroon{{NetColour::kRgb, {255, 255, 255}}, {NetColour::kRgb, {128, 0, 0}}};
  const NetRowColours lime{{NetColour::kWindowText}, {NetColour::kRgb, {0, 255, 0}}};
  const NetRowColours white{{NetColour::kWindowText}, {NetColour::kWindow}};
  const NetRowColours blue{{NetColour::kGrayText}, {NetColour::kRgb, {0, 0, 255}}};
  EXPECT_EQ(model.RowColours(0), maroon);
  EXPECT_EQ(model.RowColours(1), lime);
  EXPECT_EQ(control::ColoursOf(control::nsActive), white);
  // A row past the end gets the same colours as an active line.
  EXPECT_EQ(model.RowColours(2), white);
  // Both updating states share the grey-text-on-blue pair.
  EXPECT_EQ(control::ColoursOf(control::nsUpdatingActive), blue);
  EXPECT_EQ(control::ColoursOf(control::nsUpdatingNew), blue);
  // ClearEntries empties the list whatever its history.
  model.ClearEntries();
  EXPECT_EQ(model.Count(), 0u);
}

TEST_F(NetstatList, DebugLinesForNewAndClosedSocketsOnlyWithShowDebug) {
  // RecordingLog collects the lines the model logs; the first refresh runs with ShowDebug still
  // off and must log nothing.
  RecordingLog log;
  model.RefreshTable(
      {Row(kAny, 80, 1234), Row(kAny, 80, 1234, kEstablished), Row(kLoop, 3306, 2000)}, snapshot,
      true);
  EXPECT_TRUE(log.lines.empty()) << "ShowDebug is off";

  control::Config().ShowDebug = true;
  model.RefreshTable({Row(kAny, 80, 1234), Row(kLoop, 3306, 2000)}, snapshot, true);
  EXPECT_EQ(log.lines, (std::vector<LogEntry>{
                           {"netstat", "New listening socket: 0.0.0.0:80", control::ltDebug},
                           {"netstat", "New listening socket: 127.0.0.1:3306", control::ltDebug}}))
      << "a reset logs every listed socket once as new and none as closed";
  log.lines.clear();
  model.RefreshTable({Row(kLoop, 3306, 2000), Row(kLan, 21, 4000)}, snapshot, false);
  // Repeating the same table logs nothing more; here the new socket is logged before the closed
  // one.
  model.RefreshTable({Row(kLoop, 3306, 2000), Row(kLan, 21, 4000)}, snapshot, false);
  EXPECT_EQ(log.lines, (std::vector<LogEntry>{
                           {"netstat", "New listening socket: 192.168.1.20:21", control::ltDebug},
                           {"netstat", "Listening socket closed: 0.0.0.0:80", control::ltDebug}}));
}

TEST_F(NetstatList, RefreshFromTableReadsThePortTableAndKeepsTheListWhenTheFetchFails) {
  control_test::FakeTcpTable source;
  // The table reads its rows from the fake source; later steps set source.answers to make the
  // fetch fail or report no data.
  control::tNetstatTable table(source, snapshot);
  source.rows = {Row(kAny, 80, 1234), Row(kLoop, 3306, 2000)};
  // The result says whether the fetch gave a table; here it does, and the call also resets the
  // list.
  EXPECT_TRUE(model.RefreshFromTable(table, snapshot, true));
  EXPECT_EQ(Lines(model), (std::vector<std::string>{"0.0.0.0:80 1234 httpd.exe 0",
                                                    "127.0.0.1:3306 2000 mysqld.exe 0"}));

  source.answers = {31};  // a failed fetch: nothing is known about the sockets
  // A failed fetch returns false and leaves every line as it was, with none marked old.
  EXPECT_FALSE(model.RefreshFromTable(table, snapshot, false));
  EXPECT_EQ(Lines(model), (std::vector<std::string>{"0.0.0.0:80 1234 httpd.exe 0",
                                                    "127.0.0.1:3306 2000 mysqld.exe 0"}));

  source.answers = {control::kErrorNoData};  // no rows at all: every socket has gone
  // kErrorNoData counts as a successful, empty table, so both lines turn old (1).
  EXPECT_TRUE(model.RefreshFromTable(table, snapshot, false));
  EXPECT_EQ(Lines(model), (std::vector<std::string>{"0.0.0.0:80 1234 httpd.exe 1",
                                                    "127.0.0.1:3306 2000 mysqld.exe 1"}));
}

}  // namespace
