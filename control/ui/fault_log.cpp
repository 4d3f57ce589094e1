#include "ui/fault_log.h"

#include <csetjmp>
#include <cstdio>

#include "common/text_encoding.h"

namespace control::ui {

namespace {

constexpr int kMaxFrames = 32;

struct Frames {
  void* address[kMaxFrames];
  int count = 0;
};

thread_local Frames g_throw;

struct FaultState {
  RecoveryPoint* innermost = nullptr;
  DWORD ui_thread = 0;
  volatile bool dispatching = false;
  bool pending = false;
  DWORD code = 0;
  void* address = nullptr;
  Frames frames;
};

FaultState& State() {
  static FaultState state;
  return state;
}

bool InThisProgram(const void* address) {
  HMODULE module = nullptr;
  return GetModuleHandleExW(
             GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
             static_cast<LPCWSTR>(address), &module) &&
         module == GetModuleHandleW(nullptr);
}

bool InAModule(const void* address) {
  HMODULE module = nullptr;
  return address && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                       static_cast<LPCWSTR>(address), &module);
}

const char* FaultName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "Access violation";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "Division by zero";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "Illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "Privileged instruction";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
      return "Array bounds exceeded";
    default:
      return nullptr;
  }
}

// The frames of the faulting code, walked from its context.
void WalkFrames(const CONTEXT& fault, Frames& out) {
  out.count = 0;
#if defined(__x86_64__)
  CONTEXT ctx = fault;
  // The walk ends at an address outside every module or a stack pointer
  // that does not move up (the end of the thread's frames, or garbage).
  DWORD64 last_rsp = 0;
  while (out.count < kMaxFrames && InAModule(reinterpret_cast<void*>(ctx.Rip)) &&
         ctx.Rsp > last_rsp) {
    last_rsp = ctx.Rsp;
    out.address[out.count++] = reinterpret_cast<void*>(ctx.Rip);
    DWORD64 base = 0;
    PRUNTIME_FUNCTION fn = RtlLookupFunctionEntry(ctx.Rip, &base, nullptr);
    if (!fn) {  // a leaf function: the return address is on top of the stack
      ctx.Rip = *reinterpret_cast<DWORD64*>(ctx.Rsp);
      ctx.Rsp += 8;
      continue;
    }
    void* handler_data = nullptr;
    DWORD64 frame = 0;
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, ctx.Rip, fn, &ctx, &handler_data, &frame, nullptr);
  }
#else
  // The faulting address, then the frames the system can walk from here
  // (the handler runs on the same stack), those outside every module left out.
  out.address[out.count++] = reinterpret_cast<void*>(fault.Eip);
  void* found[kMaxFrames];
  const int n = CaptureStackBackTrace(0, kMaxFrames, found, nullptr);
  for (int i = 0; i < n && out.count < kMaxFrames; ++i) {
    if (InAModule(found[i])) out.address[out.count++] = found[i];
  }
#endif
}

#if !defined(__x86_64__)
// 32-bit Windows chains exception registrations through the stack, so the
// frames between the recovery point and the fault must be unwound, not just
// left: the faulting thread jumps here, and longjmp unwinds to the loop.
[[noreturn]] void ResumeAtRecoveryPoint() { std::longjmp(State().innermost->Jump(), 1); }
#endif

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  FaultState& s = State();
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  void* address = info->ExceptionRecord->ExceptionAddress;
  if (!s.dispatching || !s.innermost || GetCurrentThreadId() != s.ui_thread || !FaultName(code) ||
      !InThisProgram(address)) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  s.dispatching = false;
  s.pending = true;
  s.code = code;
  s.address = address;
  WalkFrames(*info->ContextRecord, s.frames);
#if defined(__x86_64__)
  *info->ContextRecord = *s.innermost->Context();
#else
  info->ContextRecord->Eip = reinterpret_cast<DWORD>(&ResumeAtRecoveryPoint);
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

std::vector<std::string> Format(const Frames& f) {
  std::vector<std::string> lines;
  for (int i = 0; i < f.count; ++i) lines.push_back(FormatFrame(f.address[i]));
  return lines;
}

}  // namespace

std::string FormatFrame(const void* address) {
  HMODULE module = nullptr;
  std::string name = "?";
  char offset[32] = "";
  if (address && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                        GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    static_cast<LPCWSTR>(address), &module)) {
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH * 2);
    std::wstring p(path, n);
    name = common::WideToUtf8(p.substr(p.find_last_of(L"\\/") + 1));
    std::snprintf(offset, sizeof offset, "+0x%llx",
                  static_cast<unsigned long long>(static_cast<const char*>(address) -
                                                  reinterpret_cast<const char*>(module)));
  }
  char head[40];
  std::snprintf(head, sizeof head, "[%p] ", address);
  return head + name + offset;
}

std::vector<std::string> ThrowFrames() { return Format(g_throw); }

void InstallFaultHandler() {
  State().ui_thread = GetCurrentThreadId();
  AddVectoredExceptionHandler(1, OnException);
}

RecoveryPoint::RecoveryPoint() : outer_(State().innermost), was_dispatching_(State().dispatching) {
  State().innermost = this;
}

RecoveryPoint::~RecoveryPoint() {
  State().innermost = outer_;
  State().dispatching = was_dispatching_;
}

void SetDispatching(bool on) { State().dispatching = on; }

std::optional<FaultReport> TakeFault() {
  FaultState& s = State();
  if (!s.pending) return std::nullopt;
  s.pending = false;
  char text[160];
  std::snprintf(text, sizeof text, "%s at address %p in module '", FaultName(s.code), s.address);
  FaultReport r;
  const std::string frame = FormatFrame(s.address);
  const std::size_t blank = frame.find(' ');
  std::string module = frame.substr(blank + 1);
  module = module.substr(0, module.find('+'));
  r.message = text + module + "'";
  r.frames = Format(s.frames);
  return r;
}

}  // namespace control::ui

// Every C++ throw of the program passes here first (-Wl,--wrap=__cxa_throw)
// and leaves the stack it was thrown from for the exception log.
extern "C" {
[[noreturn]] void __real___cxa_throw(void* object, void* type, void* destructor);
[[noreturn]] void __wrap___cxa_throw(void* object, void* type, void* destructor) {
  auto& f = control::ui::g_throw;
  f.count = CaptureStackBackTrace(1, control::ui::kMaxFrames, f.address, nullptr);
  __real___cxa_throw(object, type, destructor);
}
}
