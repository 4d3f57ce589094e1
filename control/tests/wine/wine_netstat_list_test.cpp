// The network listener list over Wine's real port table and process list:
// what the window shows of a listening socket and a connection made to it.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include "core/netstat.h"
#include "core/processes.h"
#include "core/text.h"
#include "platform/platform_win32.h"
#include "window_logic/netstat_list.h"

namespace {

using namespace control;

class Socket {
 public:
  explicit Socket(SOCKET s = INVALID_SOCKET) : s_(s) {}
  ~Socket() { Close(); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  void Close() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
    s_ = INVALID_SOCKET;
  }
  SOCKET Get() const { return s_; }

 private:
  SOCKET s_;
};

std::uint16_t LocalPort(SOCKET s) {
  sockaddr_in a{};
  int len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

class WineNetstatList : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa_), 0); }
  void TearDown() override { WSACleanup(); }
  // Lines of the list for the row's address, port and owner.
  int Lines(const TcpRow& r) const {
    int n = 0;
    for (std::size_t i = 0; i < model.Count(); ++i) n += Same(model.Entry(i), r);
    return n;
  }
  std::size_t Find(const TcpRow& r) const {
    std::size_t i = 0;
    while (i < model.Count() && !Same(model.Entry(i), r)) ++i;
    return i;
  }
  static bool Same(const tNetEntry& e, const TcpRow& r) {
    return e.Port == r.local_port && e.PID == r.pid && e.AddrStr == IPAddrToString(r.local_addr);
  }
  void Refresh(bool reset) {
    snapshot.UpdateList();
    ASSERT_TRUE(model.RefreshFromTable(table, snapshot, reset));
  }
  WSADATA wsa_{};
  win::WinProcessList procs;
  tProcesses snapshot{procs};
  win::WinTcpTable tcp;
  tNetstatTable table{tcp, snapshot};
  NetstatListModel model;
};

TEST_F(WineNetstatList, ShowsWhatWinesTableGives) {
  Socket server(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(server.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(server.Get(), 1), 0);
  a.sin_port = htons(LocalPort(server.Get()));
  Socket client(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  ASSERT_EQ(connect(client.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  Socket accepted(accept(server.Get(), nullptr, nullptr));
  const std::uint32_t listen_port = LocalPort(server.Get()), client_port = LocalPort(client.Get());

  // Under Wine the rows of both sockets carry owner PID 0 (they belong to
  // wineserver), so the list, which leaves PID 0 out, shows none of them; a
  // row that does carry a named owner must show as one white line.
  Refresh(true);
  int rows_seen = 0;
  for (const TcpRow& r : table.Rows()) {
    if (r.local_port != listen_port && r.local_port != client_port) continue;
    ++rows_seen;
    const bool listed = r.pid != 0 && !snapshot.GetProcessName(r.pid).empty();
    EXPECT_EQ(Lines(r), listed ? 1 : 0) << "port " << r.local_port << " pid " << r.pid;
    if (listed) {
      EXPECT_EQ(model.Entry(Find(r)).State, nsActive);
    }
  }
  EXPECT_GE(rows_seen, 3) << "the listening socket and both ends of the connection";
  for (std::size_t i = 0; i < model.Count(); ++i) {
    EXPECT_NE(model.Entry(i).PID, 0u);
    EXPECT_FALSE(model.Entry(i).ProcName.empty());
  }

  // Closing the sockets: a line of theirs (if any) turns maroon.
  const std::vector<TcpRow> before = table.Rows();
  client.Close();
  accepted.Close();
  server.Close();
  Refresh(false);
  for (const TcpRow& r : before) {
    if (r.local_port != listen_port && r.local_port != client_port) continue;
    if (Lines(r) == 1) {
      EXPECT_EQ(model.Entry(Find(r)).State, nsOld) << "port " << r.local_port;
    }
  }
}

}  // namespace
