// The services the program's surroundings give it, as the command mode uses
// them: a message box, the usage text, starting a program, the environment,
// the main window, and the progress display of a mailbox move. The program
// fills one Platform at start (app/wiring_*.cpp: Windows shows real message
// boxes and windows; elsewhere the texts go to standard error, the usage to
// standard output); tests fill their own. An empty function means "none".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace foldmend {

// Progress of a mailbox move (the window shows a dialog with a gauge).
class MoveProgress {
 public:
  virtual ~MoveProgress() = default;
  virtual void Open(const std::string& from, const std::string& to) = 0;
  virtual void CurrentFile(const std::string& name) = 0;
  virtual void Gauge(std::uint64_t done, std::uint64_t total) = 0;
  virtual void Close() = 0;
};

struct Platform {
  std::function<void(const std::string&)>
      message_box;              // caption "Vantric Mail Mailbox Maintenance"
  std::function<void()> usage;  // the usage text
  std::function<bool(const std::string&)> run_program;  // started, not waited for
  std::function<const char*(const char*)> getenv;
  std::function<void()> main_window;  // without arguments; none: the usage text
  MoveProgress* progress = nullptr;   // shown by a move unless quiet
};

}  // namespace foldmend
