// Test fakes of the panel's platform interfaces: a scripted launcher, a
// recording log sink.
#pragma once

#include <deque>
#include <functional>
#include <ostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/log.h"
#include "platform/launcher.h"

namespace control_test {

using control::ProcHandle;

// One recorded log line; the defaulted == compares tag, text and type, so tests can compare whole
// vectors of lines with EXPECT_EQ.
struct LogEntry {
  std::string tag, text;
  control::tLogType type;
  bool operator==(const LogEntry&) const = default;
};

// Lets gtest print entries in failure messages; the type is shown as its integer value.
inline std::ostream& operator<<(std::ostream& os, const LogEntry& e) {
  return os << "{" << e.tag << ", \"" << e.text << "\", " << static_cast<int>(e.type) << "}";
}

// Log lines of one module tag, by type.
struct Tagged {
  std::string tag;
  LogEntry E(std::string t) const { return {tag, std::move(t), control::ltError}; }
  LogEntry D(std::string t) const { return {tag, std::move(t), control::ltDebug}; }
  LogEntry I(std::string t) const { return {tag, std::move(t), control::ltInfo}; }
  LogEntry N(std::string t) const { return {tag, std::move(t), control::ltDefault}; }
};

class RecordingLog : public control::ILogSink {
 public:
  // Registers itself as the global log sink for its lifetime and sets the sink to null on
  // destruction, so lines are captured only while the object lives.
  RecordingLog() { control::SetLogSink(this); }
  ~RecordingLog() override { control::SetLogSink(nullptr); }
  void AppendLogLine(const std::string& tag, const std::string& text,
                     control::tLogType type) override {
    lines.push_back({tag, text, type});
  }
  // Every line that reaches the sink, in arrival order.
  std::vector<LogEntry> lines;
};

// A launcher whose answers are scripted and whose calls are recorded.
class FakeLauncher : public control::ILauncher {
 public:
  // "what" is the kind of call: create, open, execute, kill, window or ask. Create puts the
  // command line in file, kill puts the pid as decimal text in file, and ask puts the title in
  // file and the text in params; unused fields stay empty.
  struct Call {
    std::string what, verb, file, params, dir;
    int show;
  };
  // Scripted behaviour.
  bool create_ok = true;
  // The pid NewProcess reports on success; the process handle it gives is always 55.
  std::uint32_t created_pid = 4242;
  std::deque<ShellResult> shell_results;  // consumed per ShellRun; default ok with handle 77
  std::deque<WaitResult> waits;           // consumed per Wait; default kEnded
  std::uint32_t exit_code = 0;
  bool exit_code_ok = true;
  std::map<std::uint32_t, bool> killable;  // pid -> Terminate result; missing: cannot open
  // Makes every recording call throw std::runtime_error after recording itself; Wait, ExitCode,
  // Close, Terminate, ProcessMessages, IsAdmin and WindowsMajor never throw.
  bool throw_on_call = false;
  bool admin = true;
  // WindowsMajor's answer; together with admin it decides RunAsAdmin's verb in launch tests.
  std::uint32_t major = 6;
  int messages_processed = 0;
  int open_result = 42;           // ShellOpen's answer (<= 32: failed)
  std::function<void()> on_wait;  // runs inside each Wait (e.g. to set the quitting flag)
  std::function<void()>
      on_messages;           // runs inside each ProcessMessages (a message the pump delivers)
  bool window_found = true;  // answer of ShowTopLevelWindow
  bool ok_chosen = false;    // answer of AskOkCancel

  std::vector<Call> calls;
  std::vector<ProcHandle> closed;

  // The call is recorded before Throw, so a call that throws still appears in calls.
  bool NewProcess(const std::string& cmd, int show, ProcHandle* process,
                  std::uint32_t* pid) override {
    calls.push_back({"create", "", cmd, "", "", show});
    Throw();
    if (!create_ok) return false;
    *process = 55;
    *pid = created_pid;
    return true;
  }
  int ShellOpen(const std::string& file, const std::string& params, const std::string& dir,
                int show) override {
    calls.push_back({"open", "open", file, params, dir, show});
    Throw();
    return open_result;
  }
  ShellResult ShellRun(const std::string& verb, const std::string& file, const std::string& params,
                       const std::string& dir, int show) override {
    calls.push_back({"execute", verb, file, params, dir, show});
    Throw();
    // With an empty queue, the answer is a started run with handle 77 and error 0.
    if (shell_results.empty()) return {true, 77, 0};
    ShellResult r = shell_results.front();
    shell_results.pop_front();
    return r;
  }
  // on_wait runs before anything else, even for handle 0; handle 0 fails without consuming the
  // queue, and the timeout argument is ignored.
  WaitResult Wait(ProcHandle h, std::uint32_t) override {
    if (on_wait) on_wait();
    if (h == 0) return WaitResult::kFailed;
    if (waits.empty()) return WaitResult::kEnded;
    WaitResult w = waits.front();
    waits.pop_front();
    return w;
  }
  // Ignores the handle and writes exit_code even when it then reports failure.
  bool ExitCode(ProcHandle, std::uint32_t* code) override {
    *code = exit_code;
    return exit_code_ok;
  }
  // Every closed handle is kept so tests can check, for example, that 77 was released.
  void Close(ProcHandle h) override { closed.push_back(h); }
  // The handle encodes the pid as 1000 + pid (pid 10 gives 1010); 0 means it cannot be opened.
  ProcHandle OpenForTerminate(std::uint32_t pid) override {
    calls.push_back({"kill", "", std::to_string(pid), "", "", 0});
    Throw();
    return killable.count(pid) ? 1000 + pid : 0;
  }
  // Subtracts 1000 to recover the pid; operator[] inserts false for a pid that is not in the map.
  bool Terminate(ProcHandle h, std::uint32_t) override {
    return killable[static_cast<std::uint32_t>(h - 1000)];
  }
  void ProcessMessages() override {
    ++messages_processed;
    if (on_messages) on_messages();
  }
  bool IsAdmin() override { return admin; }
  std::uint32_t WindowsMajor() override { return major; }
  // Only codes 1223 and 2 have texts, both ending in CR LF and the second with leading blanks, so
  // callers must trim; every other code gives an empty text.
  std::string SystemMessage(std::uint32_t code) override {
    if (code == 1223) return "The operation was canceled by the user.\r\n";
    if (code == 2) return "  File not found.\r\n";
    return "";
  }
  bool ShowTopLevelWindow(const std::string& title, int show) override {
    calls.push_back({"window", "", title, "", "", show});
    Throw();
    return window_found;
  }
  bool AskOkCancel(const std::string& title, const std::string& text) override {
    calls.push_back({"ask", "", title, text, "", 0});
    Throw();
    return ok_chosen;
  }

 private:
  void Throw() {
    if (throw_on_call) throw std::runtime_error("boom");
  }
};

}  // namespace control_test
