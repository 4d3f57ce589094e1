// fault_log.h - what the panel logs about an exception that reaches it.
//
// C++ exceptions: every throw in the program records its stack (the linker
// routes __cxa_throw through a wrapper, see CMakeLists.txt); ThrowFrames()
// gives the frames of the latest throw, formatted.
// Structured exceptions (access violation, division by zero, illegal or
// privileged instruction, array bounds) raised in this program's own code on
// the user-interface thread while a message is being dispatched: a vectored
// handler records the fault and its frames and resumes the innermost message
// loop at its recovery point, so the program carries on. Every loop that
// dispatches (the main loop, and the pump of a wait nested inside a
// dispatch) holds a RecoveryPoint, marks it with OSTREL_MARK_RECOVERY(point)
// right before it fetches a message (RtlCaptureContext; 32-bit: setjmp, as
// the frames in between must be unwound), calls SetDispatching(true) before
// the dispatch and TakeFault() after the mark to learn whether it was resumed
// there. So a fault inside a wait resumes the wait's pump: the waiting
// command's frames (its process handle, the button it disabled, the timer it
// stopped) are kept and finish as they would have. Leaving a RecoveryPoint
// makes the outer one the innermost again with the dispatching flag as it
// was.
// A frame is formatted "[ADDRESS] module+0xOFFSET" (module base name, or
// "?" when no module holds the address).
#pragma once

#include <windows.h>

#include <csetjmp>
#include <optional>
#include <string>
#include <vector>

namespace control::ui {

struct FaultReport {
  std::string message;
  std::vector<std::string> frames;
};

std::string FormatFrame(const void* address);
std::vector<std::string> ThrowFrames();

void InstallFaultHandler();

class RecoveryPoint {
 public:
  RecoveryPoint();
  ~RecoveryPoint();
  RecoveryPoint(const RecoveryPoint&) = delete;
  RecoveryPoint& operator=(const RecoveryPoint&) = delete;
  CONTEXT* Context() { return &context_; }
  std::jmp_buf& Jump() { return jump_; }

 private:
  CONTEXT context_{};
  std::jmp_buf jump_{};
  RecoveryPoint* outer_;
  bool was_dispatching_;
};

// Must be used in the frame of the loop itself (its frame must outlive the
// dispatch), never in a helper that returns.
#if defined(__x86_64__)
#define OSTREL_MARK_RECOVERY(point) RtlCaptureContext((point).Context())
#else
#define OSTREL_MARK_RECOVERY(point) setjmp((point).Jump())
#endif

void SetDispatching(bool on);
std::optional<FaultReport> TakeFault();

}  // namespace control::ui
