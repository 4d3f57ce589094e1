// fault_log.h - what the panel logs about an exception that reaches it.
//
// C++ exceptions: every throw in the program records its stack (the linker
// routes __cxa_throw through a wrapper, see CMakeLists.txt); ThrowFrames()
// gives the frames of the latest throw, formatted.
// Structured exceptions (access violation, division by zero, illegal or
// privileged instruction, array bounds) raised in this program's own code on
// the user-interface thread while a message is being dispatched: a vectored
// handler records the fault and its frames and resumes the message loop at
// its recovery point, so the program carries on. The loop calls
// RtlCaptureContext(RecoveryContext()) right before it fetches a message
// (32-bit: setjmp(RecoveryJump()), as the frames in between must be unwound),
// SetDispatching(true/false) around the dispatch, and TakeFault() after the
// recovery point to learn whether it was resumed there.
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
CONTEXT* RecoveryContext();
std::jmp_buf& RecoveryJump();
void SetDispatching(bool on);
std::optional<FaultReport> TakeFault();

}  // namespace control::ui
